// The hosts that wrap another pass every call on, the machine's stop channel
// included, so that what the inner host does at a refresh or a pause (such
// as passing a signal on as a stop) still happens under the wrapper.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/fails_at_first_picture_host.h"
#include "frontend/snapshot_host.h"
#include "pc/adapter.h"
#include "pc/machine.h"
#include "support/test_host.h"
#include "viewer/seam/regs.h"

namespace {

// The inner host: counts what reaches it and can ask for a stop, as a front
// end does at Ctrl-C.
struct InnerHost : harness::TestHost {
  void press_ctrl_c() const { stop().request(); }
  bool sees_stop() const { return stop().requested(); }
};

struct Wrapper {
  const char* name;
  std::function<std::unique_ptr<pc::Host>(std::unique_ptr<pc::Host>)> wrap;
};

const Wrapper kWrappers[] = {
    {"snapshot",
     [](std::unique_ptr<pc::Host> inner) {
       return std::make_unique<frontend::SnapshotHost>(std::move(inner), "/nonexistent/never-written");
     }},
    {"fails at the first picture",
     [](std::unique_ptr<pc::Host> inner) {
       return std::make_unique<vistaro::FailsAtFirstPictureHost>(std::move(inner), "no display");
     }},
};

TEST(ForwardingHost, EveryCallAndTheStopChannelReachTheWrappedHost) {
  for (const Wrapper& w : kWrappers) {
    SCOPED_TRACE(w.name);
    auto owned = std::make_unique<InnerHost>();
    InnerHost& inner = *owned;
    inner.keys = {'a', 'b'};
    std::unique_ptr<pc::Host> host = w.wrap(std::move(owned));
    {
      pc::Machine machine(pc::MachineConfig{}, *host);
      const pc::Adapter& text_screen = machine.adapter();
      host->mode_changed(text_screen);
      host->refresh(text_screen);
      host->pause(text_screen);
      EXPECT_EQ(host->poll_key(), std::optional<uint8_t>('a'));
      EXPECT_EQ(host->wait_key(), std::optional<uint8_t>('b'));
      host->tone(440, 20);
      host->write_stdout("hi", 2);
      host->sleep_ms(7);
      EXPECT_EQ(inner.mode_changes, 1);
      EXPECT_EQ(inner.refreshes, 1);
      EXPECT_EQ(inner.pauses, 1);
      EXPECT_EQ(inner.key_waits, 1);
      ASSERT_EQ(inner.tones.size(), 1u);
      EXPECT_EQ(inner.tones[0], std::make_pair(uint16_t{440}, uint16_t{20}));
      EXPECT_EQ(inner.output, "hi");
      EXPECT_EQ(inner.slept_ms, 7u);

      EXPECT_FALSE(inner.sees_stop());
      inner.press_ctrl_c();
      EXPECT_TRUE(machine.stop_requested()) << "the inner host's stop reaches the machine";
      EXPECT_TRUE(inner.sees_stop());
      EXPECT_TRUE(machine.take_stop_request());
      EXPECT_FALSE(inner.sees_stop()) << "DOS took the break";
    }
    // The machine is gone: its channel is taken back, a request goes nowhere.
    inner.press_ctrl_c();
    EXPECT_FALSE(inner.sees_stop());
  }
}

TEST(ForwardingHost, TheNoDisplayHostEndsTheRunAtTheFirstGraphicsMode) {
  auto owned = std::make_unique<InnerHost>();
  InnerHost& inner = *owned;
  vistaro::FailsAtFirstPictureHost host(std::move(owned), "vistaro: nothing to show pictures on");
  pc::Machine machine(pc::MachineConfig{}, host);
  REGS r{};
  r.x.ax = 0x0013;
  try {
    int86x(0x10, &r, &r, nullptr);
    ADD_FAILURE() << "mode 13h did not end the run";
  } catch (const vistaro::NothingToShowOn& nothing) {
    EXPECT_EQ(nothing.message, "vistaro: nothing to show pictures on");
  }
  EXPECT_EQ(inner.mode_changes, 0) << "the none host never sees the graphics mode";
}

}  // namespace
