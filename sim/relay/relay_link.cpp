/*
 * Carries a byte channel between processes: named pipes on Windows, Unix domain sockets elsewhere,
 * behind the same Listener, Connection and Connect calls. A listener is opened on an endpoint name
 * from NewEndpoint, and Accept blocks until a peer connects or Stop is called from another thread.
 * Each accepted Connection wraps its handle in a Channel from ChannelOver, and that Channel owns
 * the handle; Cut ends the link without freeing it. Helpers set environment variables, and kill,
 * suspend or probe a process by id.
 */
#include "relay_link.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#include <stdlib.h>
#include <tlhelp32.h>
#else
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace sim::relay {

namespace {

// Shared by both NewEndpoint versions and atomic, so concurrent calls get distinct numbers;
// post-increment makes the first name end in 0.
std::atomic<unsigned> endpointCounter{0};

using selvarex::platform::ChannelOver;

}  // namespace

#ifdef _WIN32

namespace {

class PipeConnection final : public Connection {
 public:
  explicit PipeConnection(HANDLE pipe) : pipe_(pipe), channel_(ChannelOver(reinterpret_cast<std::intptr_t>(pipe))) {}
  selvarex::platform::Channel& Channel() override { return *channel_; }
  // Flushing first lets bytes already written reach the client before DisconnectNamedPipe drops
  // it; the handle itself stays open for the channel.
  void Cut() override {
    FlushFileBuffers(pipe_);
    DisconnectNamedPipe(pipe_);
  }
  std::uint32_t PeerProcessId() const override {
    // Starts at 0, the same value the socket version returns for a peer it cannot identify.
    ULONG pid = 0;
    GetNamedPipeClientProcessId(pipe_, &pid);
    return pid;
  }

 private:
  HANDLE pipe_;  // owned by the channel
  std::unique_ptr<selvarex::platform::Channel> channel_;
};

class PipeListener final : public Listener {
 public:
  explicit PipeListener(std::string name) : name_(std::move(name)) {}
  std::unique_ptr<Connection> Accept() override {
    // Each round creates a new instance under the same name; unlimited instances let a new client
    // wait while earlier connections stay in use. Buffers are 1 << 16 = 65536 bytes each way.
    for (;;) {
      if (stopped_) return nullptr;
      HANDLE pipe = CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                                     PIPE_UNLIMITED_INSTANCES, 1 << 16, 1 << 16, 0, nullptr);
      if (pipe == INVALID_HANDLE_VALUE) return nullptr;
      // A client that connected between CreateNamedPipeA and ConnectNamedPipe makes the call fail
      // with ERROR_PIPE_CONNECTED, which still counts as connected.
      const bool connected = ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
      // The connection made by Stop's wake-up arrives with the flag already set, so it is dropped
      // instead of being returned.
      if (stopped_) {
        CloseHandle(pipe);
        return nullptr;
      }
      if (connected) return std::make_unique<PipeConnection>(pipe);
      // A failed connect closes only this instance; the loop then offers a new one.
      CloseHandle(pipe);
    }
  }
  void Stop() override {
    stopped_ = true;
    // Wakes a waiting ConnectNamedPipe.
    HANDLE wake = CreateFileA(name_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // If no instance is waiting the open fails; the flag alone then ends Accept at its next check.
    if (wake != INVALID_HANDLE_VALUE) CloseHandle(wake);
  }

 private:
  std::string name_;
  std::atomic<bool> stopped_{false};
};

}  // namespace

std::string NewEndpoint(const std::filesystem::path&) {
  // The process id keeps names apart between processes, the counter within one: process 4120's
  // second call yields \\.\pipe\selvarex-sim-4120-1.
  return "\\\\.\\pipe\\selvarex-sim-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(endpointCounter++);
}

// An empty value removes the variable, as the POSIX version does explicitly.
void SetEnv(const char* name, const std::string& value) { _putenv_s(name, value.c_str()); }

std::unique_ptr<selvarex::platform::Channel> Connect(const std::string& endpoint) {
  // Up to 200 tries of at most 50 ms each in WaitNamedPipeA; when no instance exists the wait
  // returns at once and a 10 ms sleep paces the retry.
  for (int attempt = 0; attempt < 200; ++attempt) {
    HANDLE pipe = CreateFileA(endpoint.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (pipe != INVALID_HANDLE_VALUE) return ChannelOver(reinterpret_cast<std::intptr_t>(pipe));
    // Between two instances of the listener's pipe.
    const DWORD error = GetLastError();
    // Any error other than a busy or not yet created pipe ends the attempt at once.
    if (error != ERROR_PIPE_BUSY && error != ERROR_FILE_NOT_FOUND) return nullptr;
    if (!WaitNamedPipeA(endpoint.c_str(), 50)) Sleep(10);
  }
  return nullptr;
}

std::unique_ptr<Listener> Listener::Open(const std::string& endpoint) {
  return std::make_unique<PipeListener>(endpoint);
}

void KillProcess(std::uint32_t pid) {
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
  if (process == nullptr) return;
  // The code an access violation ends a process with.
  TerminateProcess(process, 0xC0000005);
  // Waits up to 10 seconds, so on return the process has normally ended.
  WaitForSingleObject(process, 10000);
  CloseHandle(process);
}

bool SuspendProcess(std::uint32_t pid) {
  // Every thread the process has now; a suspended process starts no others.
  HANDLE threads = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (threads == INVALID_HANDLE_VALUE) return false;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  int suspended = 0;
  for (BOOL more = Thread32First(threads, &entry); more; more = Thread32Next(threads, &entry)) {
    if (entry.th32OwnerProcessID != pid) continue;
    HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID);
    if (thread == nullptr) continue;
    if (SuspendThread(thread) != static_cast<DWORD>(-1)) ++suspended;
    CloseHandle(thread);
  }
  CloseHandle(threads);
  return suspended > 0;
}

bool ProcessExists(std::uint32_t pid) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (process == nullptr) return false;
  // With a zero timeout, WAIT_TIMEOUT means the handle is not yet signalled, so the process is
  // still running.
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

#else

namespace {

class SocketConnection final : public Connection {
 public:
  explicit SocketConnection(int fd) : fd_(fd), channel_(ChannelOver(fd)) {}
  selvarex::platform::Channel& Channel() override { return *channel_; }
  // shutdown instead of close: the descriptor stays valid for the channel that owns it, while the
  // peer's reads see end of stream.
  void Cut() override { shutdown(fd_, SHUT_RDWR); }
  std::uint32_t PeerProcessId() const override {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return 0;
    return static_cast<std::uint32_t>(peer.pid);
  }

 private:
  int fd_;  // owned by the channel
  std::unique_ptr<selvarex::platform::Channel> channel_;
};

sockaddr_un AddressOf(const std::string& endpoint) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copying at most size - 1 bytes keeps the zeroed last byte, so an over-long path is cut short
  // but stays terminated.
  std::strncpy(address.sun_path, endpoint.c_str(), sizeof address.sun_path - 1);
  return address;
}

class SocketListener final : public Listener {
 public:
  SocketListener(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~SocketListener() override {
    close(fd_);
    // Removes the socket file so the endpoint path can be bound again.
    unlink(path_.c_str());
  }
  std::unique_ptr<Connection> Accept() override {
    while (!stopped_) {
      pollfd watched{fd_, POLLIN, 0};
      // The 20 ms poll bounds how long Stop waits to take effect, so Stop needs no wake-up; a
      // timeout or failed accept just loops.
      if (poll(&watched, 1, 20) <= 0) continue;
      // SOCK_CLOEXEC keeps the connection out of processes started later.
      const int fd = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) return std::make_unique<SocketConnection>(fd);
    }
    return nullptr;
  }
  void Stop() override { stopped_ = true; }

 private:
  int fd_;
  std::string path_;
  std::atomic<bool> stopped_{false};
};

}  // namespace

std::string NewEndpoint(const std::filesystem::path& dir) {
  // For example dir/relay-0.sock on the first call.
  return (dir / ("relay-" + std::to_string(endpointCounter++) + ".sock")).string();
}

void SetEnv(const char* name, const std::string& value) {
  if (value.empty()) {
    unsetenv(name);
  } else {
    setenv(name, value.c_str(), 1);
  }
}

std::unique_ptr<selvarex::platform::Channel> Connect(const std::string& endpoint) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  const sockaddr_un address = AddressOf(endpoint);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return nullptr;
  }
  return ChannelOver(fd);
}

std::unique_ptr<Listener> Listener::Open(const std::string& endpoint) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  const sockaddr_un address = AddressOf(endpoint);
  // A socket file left from an earlier listener would make bind fail, so it is removed first.
  unlink(endpoint.c_str());
  // Backlog of 4 pending connections.
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<SocketListener>(fd, endpoint);
}

// Unlike the Windows version it does not wait for the process to end.
void KillProcess(std::uint32_t pid) { kill(static_cast<pid_t>(pid), SIGKILL); }

bool SuspendProcess(std::uint32_t pid) { return kill(static_cast<pid_t>(pid), SIGSTOP) == 0; }

// Signal 0 only checks delivery, so a process that exists but cannot be signalled also reads as
// absent.
bool ProcessExists(std::uint32_t pid) { return kill(static_cast<pid_t>(pid), 0) == 0; }

#endif

}  // namespace sim::relay
