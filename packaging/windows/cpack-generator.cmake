# Read by CPack once per generator. The zip unpacks into one folder named
# after the package; the installer lays the files straight into the folder
# the operator chooses, which has no place for such a top folder.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
