# The window as a folder an operator unpacks and runs, for a 64-bit Windows
# build with MinGW-w64: cmake --install lays it out, CPack packs it as
# selvarex-<version>-windows-x64.zip (and an NSIS installer where makensis is
# there). Everything comes from the build's own targets and the compiler, so
# this works in a cross build without windeployqt:
#   selvarex.exe, Qt6Core/Gui/Widgets.dll, platforms/qwindows.dll,
#   styles/qwindowsvistastyle.dll, the compiler's runtime DLLs, the 32-bit
#   selvarex-libhost.exe and selvarex-cli.exe (SELVAREX_HOST_EXECUTABLE,
#   SELVAREX_CLI_EXECUTABLE), README.txt and the licences.

# The compiler's runtime DLLs that a program linked without -static needs.
function(selvarex_mingw_runtime_dlls out_var)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(names libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  else()
    set(names libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
  endif()
  set(found "")
  foreach(name IN LISTS names)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${name} is")
    endif()
    list(APPEND found ${path})
  endforeach()
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

# selvarex_place_runtime_dlls(<target>): on MinGW, Qt's DLLs and the
# compiler's runtime beside the target, so it starts from the build tree (the
# window tests under wine). Qt finds its plugins through QT_PLUGIN_PATH there.
function(selvarex_place_runtime_dlls target)
  if(NOT MINGW)
    return()
  endif()
  selvarex_mingw_runtime_dlls(runtime)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_RUNTIME_DLLS:${target}> ${runtime}
            $<TARGET_FILE_DIR:${target}>
    COMMAND_EXPAND_LISTS VERBATIM)
endfunction()

set(SELVAREX_CLI_EXECUTABLE "" CACHE FILEPATH
    "A prebuilt selvarex-cli to ship instead of this build's (the 32-bit one for a 64-bit Windows build)")

function(selvarex_install_cli)
  if(SELVAREX_CLI_EXECUTABLE)
    install(PROGRAMS ${SELVAREX_CLI_EXECUTABLE} DESTINATION ${CMAKE_INSTALL_BINDIR})
  else()
    install(TARGETS selvarex-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endfunction()

# What the shipped window needs beside it, and the package.
function(selvarex_install_windows_window)
  if(NOT (WIN32 AND MINGW AND SELVAREX_GUI))
    return()
  endif()
  set(dest ${CMAKE_INSTALL_BINDIR})
  install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets> DESTINATION ${dest})
  install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION ${dest}/platforms)
  install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION ${dest}/styles)
  selvarex_mingw_runtime_dlls(runtime)
  install(FILES ${runtime} DESTINATION ${dest})

  # The operator's notes, and the licences of what ships beside the program.
  get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
  if(NOT qt_core_dll)
    get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION)
  endif()
  get_filename_component(qt_prefix ${qt_core_dll} DIRECTORY)
  get_filename_component(qt_prefix ${qt_prefix} DIRECTORY)
  set(qt_build_note ${qt_prefix}/selvarex-qt-build.txt)
  if(NOT EXISTS ${qt_build_note} OR NOT EXISTS ${qt_prefix}/licenses/LGPL-3.0-only.txt)
    message(FATAL_ERROR "${qt_prefix} is not a Qt built by scripts/build-qt-windows.sh: "
                        "its build note and licence texts are missing")
  endif()
  file(READ ${qt_build_note} SELVAREX_QT_BUILD_NOTE)
  set(SELVAREX_VERSION ${PROJECT_VERSION})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in
                 ${CMAKE_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/Qt.txt.in
                 ${CMAKE_BINARY_DIR}/packaging/licenses/Qt.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt DESTINATION ${dest})
  install(FILES ${CMAKE_BINARY_DIR}/packaging/licenses/Qt.txt
                ${qt_prefix}/licenses/LGPL-3.0-only.txt ${qt_prefix}/licenses/GPL-3.0-only.txt
          DESTINATION ${dest}/licenses)
  install(FILES ${qt_prefix}/licenses/debian-copyright.txt DESTINATION ${dest}/licenses RENAME Qt-copyright.txt)
  # The compiler's runtime: GCC's (GPL-3 with the runtime library exception)
  # and MinGW-w64's winpthreads, as Debian's packages describe them.
  install(FILES /usr/share/doc/gcc-mingw-w64-base/copyright DESTINATION ${dest}/licenses
          RENAME MinGW-GCC-runtime-copyright.txt)
  install(FILES /usr/share/doc/mingw-w64-common/copyright DESTINATION ${dest}/licenses
          RENAME MinGW-w64-copyright.txt)

  # Shipped without symbols or debug information: they are large (the
  # compiler's libstdc++ is 23 MB with them, 2 MB without) and name the build
  # machine's folders. The same strip takes 32-bit files too.
  if(NOT CMAKE_STRIP)
    message(FATAL_ERROR "no strip program for the Windows package")
  endif()
  install(CODE "set(SELVAREX_STRIP \"${CMAKE_STRIP}\")")
  install(CODE [[
    set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    file(GLOB shipped "${folder}/*.exe" "${folder}/*.dll" "${folder}/platforms/*.dll" "${folder}/styles/*.dll")
    foreach(file IN LISTS shipped)
      # Strip writes a time stamp into a Windows program: the file's own time,
      # so that stripping the same file again gives the same bytes.
      file(TIMESTAMP "${file}" made "%s" UTC)
      execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${made}
                              "${SELVAREX_STRIP}" --strip-unneeded "${file}" RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "could not strip ${file}")
      endif()
    endforeach()
  ]])

  set(CPACK_PACKAGE_NAME Selvarex)
  set(CPACK_PACKAGE_VENDOR Selvarex)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_FILE_NAME selvarex-${PROJECT_VERSION}-windows-x64)
  set(CPACK_PACKAGE_INSTALL_DIRECTORY Selvarex)
  set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/windows/cpack-generator.cmake)
  # The installer (cpack -G NSIS, with Debian's nsis), for every user: the
  # same folder under Program Files, and a Start menu entry that starts the
  # window in Selvarex in the users' shared Documents, made by the installer:
  # the working folder for Dravolin.dll and the log, which Program Files
  # cannot be. Uninstalling leaves that folder, which holds the operator's.
  set(CPACK_NSIS_PACKAGE_NAME "Selvarex ${PROJECT_VERSION}")
  set(CPACK_NSIS_DISPLAY_NAME "Selvarex ${PROJECT_VERSION}")
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
  set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_BINARY_DIR}/packaging/installer-notice.txt)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/installer-notice.txt.in ${CPACK_RESOURCE_FILE_LICENSE} @ONLY
                 NEWLINE_STYLE CRLF)
  # NSIS takes single quotes too; CPack turns double ones into semicolons.
  # CPack writes these texts into CPackConfig.cmake as quoted CMake strings,
  # which read each backslash pair back as one backslash.
  set(CPACK_NSIS_CREATE_ICONS_EXTRA [[
  CreateDirectory '$DOCUMENTS\\Selvarex'
  SetOutPath '$DOCUMENTS\\Selvarex'
  CreateShortCut '$SMPROGRAMS\\$STARTMENU_FOLDER\\Selvarex.lnk' '$INSTDIR\\selvarex.exe'
  SetOutPath '$INSTDIR']])
  set(CPACK_NSIS_DELETE_ICONS_EXTRA [[
  Delete '$SMPROGRAMS\\$MUI_TEMP\\Selvarex.lnk']])
  include(CPack)
endfunction()
