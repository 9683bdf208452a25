#pragma once

namespace velmora {

class AppRoot;

// The orderly end of the application. It runs once, on QCoreApplication::aboutToQuit: the
// event loop has ended, the application object and the windows still exist. In order:
//  1. the log buffer is flushed once, with a short deadline (an upload in flight is cancelled
//     first; its entries are part of that last batch);
//  2. the root's provider scope is disposed (views first, then every provider);
//  3. every gRPC call still open is cancelled at once (the live call gets no grace period) and
//     no new call starts;
//  4. the results of the cancelled calls are handed back to their awaiting code, for at most
//     a short while, and the work the disposal woke (awaits of disposed providers resume through
//     posted calls) runs to its end;
//  5. the log sender lets go of its transport and timer;
//  6. the UI-thread dispatcher stops: gRPC threads post nothing to the application any more.
// Nothing here waits on the application's own timers, so the process ends within 2 s.
class AppShutdown {
 public:
  static constexpr int kLogFlushMs = 600;  // deadline of the last log upload
  static constexpr int kDrainMs = 800;     // at most this long for the cancelled calls to end
  static_assert(kLogFlushMs + kDrainMs < 2000, "the shutdown has to end within 2 s");

  // Runs the shutdown when the application is about to quit (once per process).
  static void install(AppRoot* root);
  // The steps above; the second and later calls do nothing.
  static void run(AppRoot* root);
  static bool hasRun();
  // Runs what is posted to the UI thread, and what that posts in turn, for a bounded number of
  // rounds: awaits woken by a disposal end instead of staying suspended past the application.
  static void drainPostedWork();
};

}  // namespace velmora
