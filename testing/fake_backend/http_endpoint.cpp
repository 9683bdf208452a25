#include "testing/fake_backend/http_endpoint.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <list>
#include <mutex>
#include <sstream>
#include <thread>

#ifdef __linux__
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#endif
#include <stdexcept>

#include "testing/fake_backend/backend_core.h"

namespace velmora::fake {

namespace {

// Bodies up to 1 GiB: the benchmarks send documents of several hundred megabytes.
constexpr size_t kHttpEndpointMaxPayload = 1024u * 1024u * 1024u;
constexpr size_t kKeepAliveRequests = 10000;

// Large bodies land in fresh memory; touching it in 4 KB pages cost more than receiving it.
void adviseHugePagesForBody(QByteArray& body) {
#ifdef __linux__
  constexpr quintptr kHuge = 2u * 1024u * 1024u;
  if (body.capacity() < qsizetype(2 * kHuge)) return;
  const quintptr start = reinterpret_cast<quintptr>(body.data());
  const quintptr first = (start + kHuge - 1) & ~(kHuge - 1);
  const quintptr end = (start + quintptr(body.capacity())) & ~(kHuge - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  Q_UNUSED(body);
#endif
}

// The port of an address of the kernel's connection table ("0100007F:1F90"), or -1.
int tablePort(const std::string& address) {
  const auto colon = address.rfind(':');
  if (colon == std::string::npos) return -1;
  char* end = nullptr;
  const long port = std::strtol(address.c_str() + colon + 1, &end, 16);
  return end && *end == '\0' ? static_cast<int>(port) : -1;
}

// Whether the client of a request no longer waits for its answer: the server's end of the
// connection between the two ports is no longer established (the client closed or reset it).
// cpp-httplib does not hand the socket to a handler, so this reads the kernel's table of IPv4
// connections; where that table cannot be read, the client counts as waiting.
bool clientGaveUp(int serverPort, int clientPort) {
  if (serverPort <= 0 || clientPort <= 0) return false;
  std::ifstream table("/proc/net/tcp");
  if (!table) return false;
  constexpr const char* kEstablished = "01";
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    if (!(fields >> slot >> local >> remote >> state)) continue;
    // A closed connection between the same ports may still be listed next to the open one.
    if (tablePort(local) == serverPort && tablePort(remote) == clientPort && state == kEstablished) return false;
  }
  return true;
}

// Ends the server's side of the connection between the two ports: with `reset`, the close that
// follows resets it (SO_LINGER with no time); otherwise nothing more is sent on it (shut down),
// so what was sent last is the last the client reads of it. The library does not hand a handler
// its socket, so the socket is found among the process's descriptors by its two ports.
void endConnection(int serverPort, int clientPort, bool reset) {
#ifdef __linux__
  DIR* fds = opendir("/proc/self/fd");
  if (!fds) return;
  while (const dirent* entry = readdir(fds)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (!end || *end != '\0' || fd < 0) continue;
    struct stat info {};
    if (fstat(static_cast<int>(fd), &info) != 0 || !S_ISSOCK(info.st_mode)) continue;
    sockaddr_in local{}, peer{};
    socklen_t localSize = sizeof local, peerSize = sizeof peer;
    if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
        getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
      continue;
    if (local.sin_family != AF_INET || ntohs(local.sin_port) != serverPort ||
        ntohs(peer.sin_port) != clientPort)
      continue;
    if (reset) {
      const linger abrupt{1, 0};
      setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
    } else {
      shutdown(static_cast<int>(fd), SHUT_WR);
    }
  }
  closedir(fds);
#else
  (void)serverPort;
  (void)clientPort;
  (void)reset;
#endif
}

// Serves each connection on a thread started for it, instead of the library's pool, which starts
// eight or more threads per endpoint whether or not a client ever connects: a backend started for
// every test case and used over a connection or two paid for thirty threads it never needed.
// A thread whose connection has closed is joined when the next connection comes or at shutdown.
class ThreadPerConnection : public httplib::TaskQueue {
 public:
  ~ThreadPerConnection() override { shutdown(); }

  void enqueue(std::function<void()> work) override {
    std::lock_guard<std::mutex> lock(mutex_);
    joinFinishedLocked();
    auto done = std::make_shared<std::atomic<bool>>(false);
    workers_.push_back({std::thread([work = std::move(work), done] {
                          work();
                          done->store(true);
                        }),
                        done});
  }

  void shutdown() override {
    std::list<Worker> workers;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      workers.swap(workers_);
    }
    for (auto& worker : workers)
      if (worker.thread.joinable()) worker.thread.join();
  }

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  void joinFinishedLocked() {
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (it->done->load()) {
        it->thread.join();
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
  }

  std::mutex mutex_;
  std::list<Worker> workers_;
};

}  // namespace

HttpEndpoint::HttpEndpoint(BackendCore& core) : HttpEndpoint(core, std::make_unique<httplib::Server>()) {}

HttpEndpoint::HttpEndpoint(BackendCore& core, std::unique_ptr<httplib::Server> server)
    : core_(core), server_(std::move(server)) {
  server_->new_task_queue = [] { return new ThreadPerConnection; };
  // Idle keep-alive connections must not hold up a shutdown for long.
  server_->set_keep_alive_timeout(1);
  // An answer goes out as two writes (head, then body). With Nagle's algorithm the body waited for
  // the client's acknowledgement of the head, which a client with nothing to send delays by about
  // 40 ms: every request on a kept-alive connection stalled that long.
  server_->set_tcp_nodelay(true);
  // The library closes a kept-alive connection after five requests; a client sending many small
  // files then opened a new connection for every fifth one.
  server_->set_keep_alive_max_count(kKeepAliveRequests);
  server_->set_payload_max_length(kHttpEndpointMaxPayload);
  // A client on a machine busy with three test processes per core can pause longer than the
  // library's five seconds in the middle of a large body; the connection was closed under it.
  server_->set_read_timeout(60, 0);
  server_->set_write_timeout(60, 0);
}

HttpEndpoint::~HttpEndpoint() {
  stop();
}

HttpEndpoint::Handler HttpEndpoint::wrap(Handler handler) {
  return [this, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
    serve(request, QByteArray::fromStdString(request.body), response,
          [&handler](const httplib::Request& r, const QByteArray&, httplib::Response& out) { handler(r, out); });
  };
}

void HttpEndpoint::serve(const httplib::Request& request, QByteArray body, httplib::Response& response,
                         const BodyHandler& handler) {
  const unsigned arrival = core_.faults.releases();
  RecordedHttpRequest record;
  record.method = request.method;
  record.path = request.path;
  for (const auto& [name, value] : request.headers) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    record.headers.emplace(lower, value);
  }
  record.body = body;
  record.clientPort = request.remote_port;
  const qint64 sequence = core_.recorder.recordHttp(std::move(record));

  BodyFault bodyFault = BodyFault::none;
  if (const auto fault = core_.faults.takeHttpFault(request.path)) {
    bodyFault = fault->bodyFault;
    // A held request runs its handler once released, and only while its client still waits for
    // the answer: an upload the client gave up on stores nothing.
    const bool held = fault->hang || fault->delay.count() > 0;
    const int clientPort = request.remote_port;
    const auto gaveUp = [this, clientPort] { return clientGaveUp(port_, clientPort); };
    core_.faults.hold(arrival, fault->hang, fault->delay, gaveUp);
    if (held && (core_.faults.isShutdown() || gaveUp())) {
      response.status = core_.faults.isShutdown() ? 503 : kClientGaveUp;
      core_.recorder.finishHttp(sequence, response.status);
      return;
    }
    if (fault->status != 0) {
      response.status = fault->status;
      response.set_content(fault->body, fault->contentType.c_str());
      for (const auto& [name, value] : fault->headers) response.set_header(name, value);
      core_.recorder.finishHttp(sequence, response.status);
      return;
    }
  }
  try {
    handler(request, body, response);
  } catch (const std::exception& error) {
    response.status = 500;
    response.set_content(std::string("{\"message\":\"fake backend: ") + error.what() + "\"}", "application/json");
  }
  if (bodyFault != BodyFault::none && response.status == 200) spoilBody(bodyFault, request, response);
  core_.recorder.finishHttp(sequence, response.status);
}

void HttpEndpoint::spoilBody(BodyFault fault, const httplib::Request& request, httplib::Response& response) {
  auto content = std::make_shared<std::string>(std::move(response.body));
  response.body.clear();
  std::string type = response.get_header_value("Content-Type");
  if (type.empty()) type = "application/octet-stream";
  const size_t half = content->size() / 2;
  const int clientPort = request.remote_port;
  // Sends the first half in one piece and then goes on as `after` says (false: the connection
  // ends without the rest).
  const auto firstHalf = [content, half](size_t offset, httplib::DataSink& sink) {
    if (offset == 0 && half > 0) return sink.write(content->data(), half);
    return false;
  };
  switch (fault) {
    case BodyFault::none:
      return;
    case BodyFault::shortBody:
      response.set_content_provider(content->size() + 1000, type,
                                    [content](size_t offset, size_t, httplib::DataSink& sink) {
                                      if (offset == 0 && !content->empty())
                                        return sink.write(content->data(), content->size());
                                      return false;
                                    });
      return;
    case BodyFault::longBody:
      // The connection ends after the whole file: what lies past the announced length is never
      // read as the start of the next answer.
      response.set_content_provider(
          half, type, [this, content, clientPort](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset != 0) return false;
            const bool written = sink.write(content->data(), content->size());
            endConnection(port_, clientPort, false);
            return written;
          });
      return;
    case BodyFault::unfinishedChunked:
      response.set_chunked_content_provider(type, firstHalf);
      return;
    case BodyFault::closedMidBody:
      response.set_content_provider(
          content->size(), type,
          [firstHalf](size_t offset, size_t, httplib::DataSink& sink) { return firstHalf(offset, sink); });
      return;
    case BodyFault::resetMidBody:
      response.set_content_provider(
          content->size(), type,
          [this, firstHalf, clientPort](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset == 0) return firstHalf(offset, sink);
            endConnection(port_, clientPort, true);
            return false;
          });
      return;
    case BodyFault::stallMidBody:
      response.set_content_provider(
          content->size(), type,
          [this, firstHalf, clientPort](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset == 0) return firstHalf(offset, sink);
            // Nothing more until a release, the shutdown or the client giving up.
            const unsigned arrival = core_.faults.releases();
            core_.faults.hold(arrival, true, std::chrono::milliseconds(0),
                              [this, clientPort] { return clientGaveUp(port_, clientPort); });
            return false;
          });
      return;
    case BodyFault::emptyWithLength:
      response.set_content_provider(content->size(), type,
                                    [](size_t, size_t, httplib::DataSink&) { return false; });
      return;
  }
}

void HttpEndpoint::get(const std::string& pattern, Handler handler) {
  server_->Get(pattern, wrap(std::move(handler)));
}

void HttpEndpoint::post(const std::string& pattern, Handler handler) {
  server_->Post(pattern, wrap(std::move(handler)));
}

void HttpEndpoint::put(const std::string& pattern, Handler handler) {
  server_->Put(pattern, wrap(std::move(handler)));
}

void HttpEndpoint::putBody(const std::string& pattern, BodyHandler handler) {
  server_->Put(pattern, [this, handler = std::move(handler)](const httplib::Request& request,
                                                             httplib::Response& response,
                                                             const httplib::ContentReader& content) {
    QByteArray body;
    // The announced length (within the payload limit) sizes the buffer once: appending never
    // reallocates.
    const std::string announced = request.get_header_value("Content-Length");
    char* end = nullptr;
    const unsigned long long length = std::strtoull(announced.c_str(), &end, 10);
    if (!announced.empty() && end && *end == '\0' && length <= kHttpEndpointMaxPayload) {
      body.reserve(static_cast<qsizetype>(length));
      adviseHugePagesForBody(body);
    }
    const bool complete = content([&body](const char* data, size_t size) {
      body.append(data, static_cast<qsizetype>(size));
      return true;
    });
    if (!complete) {
      // An unreadable or oversized body is answered as without a body handler, and not recorded.
      if (response.status < 400) response.status = 400;
      return;
    }
    serve(request, std::move(body), response, handler);
  });
}

int HttpEndpoint::start(int port) {
  if (port == 0) {
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("fake backend: cannot bind an HTTP port on 127.0.0.1");
  } else {
    if (!server_->bind_to_port("127.0.0.1", port)) {
      throw std::runtime_error("fake backend: cannot bind 127.0.0.1:" + std::to_string(port));
    }
    port_ = port;
  }
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() is a no-op until the loop runs, so wait for it before handing the port out.
  for (int i = 0; i < 500 && !server_->is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return port_;
}

void HttpEndpoint::stop() {
  if (!thread_.joinable()) return;
  server_->stop();
  thread_.join();
}

}  // namespace velmora::fake
