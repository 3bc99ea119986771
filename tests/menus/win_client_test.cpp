#include "foundation/executive/exchange.h"
#include "foundation/memory/heap.h"
#include "menus/windows/win_client.h"
#include "tests/menus/running_menus.h"
#include "tests/support/data_service.h"
#include "tests/support/kernel.h"
#include "tests/support/process.h"

namespace korva::test {
namespace {

using Session = RunningMenus;

/// The exchange of the screen's handle, while the screen is there.
Xid screensExchange = Xid::none;

/// A screen that commands an output, and waits for ever without reading the answer.
void commandAndWait(vr_wcb* window)
{
    menus::WinClient client(window);
    screensExchange = client.handle()->context->exchange;
    auto* entry =
        korva::makeOnHeap<win_do_request>(win_do_request{.control = win::kControlPulse, .point = 1}).release();
    win_output_command command{.list = entry};
    win_write(client.handle(), win::code(win::Command::output, win::Type::digitalOutput), &command);
    vr_printf_32(window, Attribute::normal, 5, 1, "sent");
    for (;;)
        vr_get_key_timeout_32(window, kNoTimeLimit);
}

TEST_F(Session, AScreensHandleIsClosedOnceTheAnswersThatAnotherPartitionOwesItHaveCome)
{
    Peer modem(1);
    start({portRecord(1, "VLX0", true)}, winTables({.owners = {owning({0, 2})}}), "partitions 2");
    WinClient owner(win::Kind::dca, 0, 1);
    static void (*const screen)(vr_wcb*) = commandAndWait;
    static const proc_desc descriptor{.priority = 100, .entry = +[](const StartArguments& arguments) {
                                          vr_get_response_32(subordinateWindow(arguments));
                                          screen(subordinateWindow(arguments));
                                      }};
    runProcess("APPL", 100, [] { EXPECT_EQ(velmoris_menu_add_32("Screen", 1, &descriptor, 0), 0); });

    logIn(modem);
    modem.type("3\r");
    modem.expect("sent");
    const Received command = owner.read(win::kForever);
    ASSERT_EQ(command.result, win::kOk);
    modem.setCarrier(false);
    ASSERT_TRUE(eventually([] { return !loggedIn(); }, 10'000));
    os::taskDelay(1000);
    EXPECT_GE(p2vXchNumMsgs(screensExchange), 0) << "closed before its answer came";

    EXPECT_EQ(owner.write(win::ack(command.code), command.data), win::kOk);
    EXPECT_TRUE(eventually([] { return p2vXchNumMsgs(screensExchange) < 0; }, 1000)) << "the handle stays open";
}

} // namespace
} // namespace korva::test
