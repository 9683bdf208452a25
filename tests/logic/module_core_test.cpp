// The widget-free half of the module seam: a module's bootstrap and push dispatcher reach the
// boot providers and the push dispatcher only through the list installed from its descriptor.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "core/modules/module_core.h"
#include "core/services/grpc/providers/global_event_dispatcher_provider.h"
#include "platform/state/provider_container.h"
#include "support/probe_module_core.h"

// What this suite includes must stay free of QtWidgets.
#ifdef QWIDGET_H
#error "the widget-free half of a module includes QtWidgets"
#endif

namespace velmora::test {
namespace {

bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
  QDeadlineTimer deadline(timeoutMs);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

communicator::ProtoCommand pushed(int tenantId, communicator::ProtoAction action, const std::string& name) {
  event::ProtoAppointment appointment;
  appointment.set_name(name);
  communicator::ProtoCommand command;
  command.set_action(action);
  command.mutable_meta()->set_tenantid(tenantId);
  proto::packInto(command.mutable_data(), appointment);
  return command;
}

class ModuleCoreTest : public ::testing::Test {
 protected:
  void TearDown() override { uninstallModuleCores(); }
  std::shared_ptr<ProbeTrace> trace = std::make_shared<ProbeTrace>();
};

// Installing a list fills exactly the slots its modules name and empties every other one, also
// when a module of an earlier list had taken it.
TEST_F(ModuleCoreTest, InstallFillsTheNamedSlotsAndEmptiesTheOthers) {
  ModuleCore worktime;
  worktime.key = QStringLiteral("zembra");
  worktime.bootModule = BootModule::worktime;
  worktime.bootstrap = [](platform::Ref&, int64_t) -> QCoro::Task<void> { co_return; };
  worktime.pushModule = PushModule::worktime;
  worktime.dispatch = [](platform::Ref&, communicator::ProtoAction, const communicator::ProtoCommand&) {};
  ModuleCore dashboard;  // no bootstrap, no pushes
  dashboard.key = QStringLiteral("dashboard");

  installModuleCores({probeModuleCore(trace), worktime, dashboard});
  EXPECT_TRUE(ModuleBootstraps::get(BootModule::events));
  EXPECT_TRUE(ModuleBootstraps::get(BootModule::worktime));
  EXPECT_FALSE(ModuleBootstraps::get(BootModule::members));
  EXPECT_FALSE(ModuleBootstraps::get(BootModule::documents));

  installModuleCores({probeModuleCore(trace)});
  EXPECT_TRUE(ModuleBootstraps::get(BootModule::events));
  EXPECT_FALSE(ModuleBootstraps::get(BootModule::worktime));

  uninstallModuleCores();
  EXPECT_FALSE(ModuleBootstraps::get(BootModule::events));
}

// The module's bootstrap runs through its boot provider, once per tenant.
TEST_F(ModuleCoreTest, TheBootstrapRunsThroughTheModulesBootProvider) {
  installModuleCores({probeModuleCore(trace)});
  platform::ProviderContainer container;
  (void)container.read(eventsBootstrapProvider(101));
  (void)container.read(eventsBootstrapProvider(102));
  (void)container.read(eventsBootstrapProvider(101));
  ASSERT_TRUE(pumpUntil([&] {
    return container.read(eventsBootstrapProvider(101)).hasValue() &&
           container.read(eventsBootstrapProvider(102)).hasValue();
  }));
  EXPECT_EQ(trace->boots, (std::vector<int64_t>{101, 102}));
  // Another module's provider does not reach it.
  (void)container.read(documentBootstrapProvider(101));
  pumpUntil([&] { return container.read(documentBootstrapProvider(101)).hasValue(); });
  EXPECT_EQ(trace->boots.size(), 2u);
}

// Pushed commands of the module's actions reach it with their tenant and payload; other modules'
// actions do not, and nothing reaches it once the list is taken out.
TEST_F(ModuleCoreTest, PushesOfTheModulesActionsReachItWithTheirTenant) {
  installModuleCores({probeModuleCore(trace)});
  platform::ProviderContainer container;
  auto& dispatcher = container.notifier(globalEventDispatcherProvider);

  dispatcher.handleMessage(communicator::EVT_COMMAND_APPOINTMENT,
                           pushed(102, communicator::EVT_COMMAND_APPOINTMENT, "Chorprobe"));
  dispatcher.handleMessage(communicator::DOC_COMMAND_DOCUMENT_FOLDER,
                           pushed(102, communicator::DOC_COMMAND_DOCUMENT_FOLDER, "Ordner"));
  dispatcher.handleMessage(communicator::EVT_COMMAND_ROOM, pushed(101, communicator::EVT_COMMAND_ROOM, ""));
  ASSERT_EQ(trace->pushes.size(), 2u);
  EXPECT_EQ(trace->pushes[0].tenantId, 102);
  EXPECT_EQ(trace->pushes[0].action, communicator::EVT_COMMAND_APPOINTMENT);
  EXPECT_EQ(trace->pushes[0].appointmentName, "Chorprobe");
  EXPECT_EQ(trace->pushes[1].tenantId, 101);
  EXPECT_EQ(trace->pushes[1].action, communicator::EVT_COMMAND_ROOM);

  uninstallModuleCores();
  dispatcher.handleMessage(communicator::EVT_COMMAND_APPOINTMENT,
                           pushed(102, communicator::EVT_COMMAND_APPOINTMENT, "Chorprobe"));
  EXPECT_EQ(trace->pushes.size(), 2u);
}

}  // namespace
}  // namespace velmora::test
