// tumbra-idle's rules with a fake saver and fake idle sources: no compositor, no processes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Launcher.h"

namespace {

class TFakeSaver final : public ISaver {
  public:
    bool Running() const override { return FRunning; }
    void Start() override {
        FRunning = true;
        ++Starts;
    }
    void Stop() override { ++Stops; }
    // The process ends (by itself, or after Stop).
    void End(TIdleLauncher& launcher) {
        FRunning = false;
        launcher.SaverEnded();
    }
    int Starts = 0;
    int Stops = 0;

  private:
    bool FRunning = false;
};

class TFakeSource final : public IIdleSource {
  public:
    TFakeSource(std::string name, bool offered) : FName(std::move(name)), FOffered(offered) {}
    std::string Name() const override { return FName; }
    bool Watch(unsigned timeoutMs, std::function<void()> idle,
               std::function<void()> active) override {
        ++Asked;
        TimeoutMs = timeoutMs;
        Idle = std::move(idle);
        Active = std::move(active);
        return FOffered;
    }
    int Asked = 0;
    unsigned TimeoutMs = 0;
    std::function<void()> Idle;
    std::function<void()> Active;

  private:
    std::string FName;
    bool FOffered;
};

struct Launcher : ::testing::Test {
    TFakeSaver Saver;
    TIdleLauncher Rules{Saver};
};

TEST_F(Launcher, IdleStartsTheSaverOnceAndInputEndsIt) {
    Rules.Idle();
    Rules.Idle();
    EXPECT_EQ(Saver.Starts, 1);
    Rules.Active();
    Rules.Active();
    EXPECT_EQ(Saver.Stops, 1);
    Saver.End(Rules);
    EXPECT_EQ(Saver.Starts, 1);
    // The next idle time starts it again.
    Rules.Idle();
    EXPECT_EQ(Saver.Starts, 2);
}

TEST_F(Launcher, ASaverThatEndedByItselfStartsOnlyAtTheNextIdleTime) {
    // The saver ends at a key of its own, or fails at once: no start until idle comes again,
    // whatever the order in which the end and the input are told.
    Rules.Idle();
    Saver.End(Rules);
    EXPECT_EQ(Saver.Starts, 1);
    Rules.Active();
    EXPECT_EQ(Saver.Stops, 0);
    Rules.Idle();
    EXPECT_EQ(Saver.Starts, 2);
}

TEST_F(Launcher, IdleWhileTheStoppedSaverIsStillEndingStartsTheNextOneAfterIt) {
    Rules.Idle();
    Rules.Active();
    Rules.Idle();
    EXPECT_EQ(Saver.Starts, 1);
    Saver.End(Rules);
    EXPECT_EQ(Saver.Starts, 2);
    EXPECT_TRUE(Saver.Running());
}

TEST_F(Launcher, InputAfterThatIdleTimeCancelsTheNextStart) {
    Rules.Idle();
    Rules.Active();
    Rules.Idle();
    Rules.Active();
    Saver.End(Rules);
    EXPECT_EQ(Saver.Starts, 1);
    EXPECT_FALSE(Saver.Running());
}

TEST_F(Launcher, TerminateEndsARunningSaverAndStartsNoOtherOne) {
    EXPECT_FALSE(Rules.Terminate()) << "nothing to wait for without a saver";
    Rules.Idle();
    EXPECT_EQ(Saver.Starts, 0);

    TFakeSaver saver;
    TIdleLauncher rules(saver);
    rules.Idle();
    EXPECT_TRUE(rules.Terminate());
    EXPECT_EQ(saver.Stops, 1);
    rules.Idle();
    saver.End(rules);
    EXPECT_EQ(saver.Starts, 1);
    EXPECT_FALSE(saver.Running());
}

TEST_F(Launcher, TerminateWhileTheSaverIsEndingWaitsForItWithoutAskingTwice) {
    Rules.Idle();
    Rules.Active();
    Rules.Idle();
    EXPECT_TRUE(Rules.Terminate());
    EXPECT_EQ(Saver.Stops, 1);
    Saver.End(Rules);
    EXPECT_EQ(Saver.Starts, 1);
}

TEST(IdleSources, TheFirstOfferedSourceWatchesWithTheTimeoutInMilliseconds) {
    TFakeSource ext("ext-idle-notify-v1", false);
    TFakeSource kde("org_kde_kwin_idle", true);
    TFakeSource gnome("org.gnome.Mutter.IdleMonitor", true);
    int idles = 0;
    IIdleSource* chosen = WatchFirstOffered(
        {&ext, &kde, &gnome}, 2000, [&] { ++idles; }, [] {});
    EXPECT_EQ(chosen, &kde);
    EXPECT_EQ(kde.TimeoutMs, 2000U);
    EXPECT_EQ(gnome.Asked, 0);
    kde.Idle();
    EXPECT_EQ(idles, 1);
}

TEST(IdleSources, NoneOfferedNamesEveryOneAndTheHostsToUseInstead) {
    TFakeSource ext("ext-idle-notify-v1", false);
    TFakeSource kde("org_kde_kwin_idle", false);
    TFakeSource gnome("org.gnome.Mutter.IdleMonitor", false);
    EXPECT_EQ(WatchFirstOffered(
                  {&ext, &kde, &gnome}, 1000, [] {}, [] {}),
              nullptr);
    EXPECT_EQ(ext.Asked + kde.Asked + gnome.Asked, 3);
    const std::string message = NoIdleSourceMessage({&ext, &kde, &gnome});
    for (const char* name :
         {"ext-idle-notify-v1, org_kde_kwin_idle or org.gnome.Mutter.IdleMonitor", "XScreenSaver",
          "mate-screensaver", "swayidle"}) {
        EXPECT_NE(message.find(name), std::string::npos) << name << " in " << message;
    }
}

TEST(IdleOptions, CommandLines) {
    const struct {
        std::vector<std::string> Args;
        bool Valid;
        unsigned Seconds;
    } kCases[] = {
        {{}, true, 600},
        {{"--timeout", "2"}, true, 2},
        {{"--timeout=90"}, true, 90},
        {{"--timeout", "4294967"}, true, 4294967},
        {{"--timeout"}, false, 0},
        {{"--timeout", "0"}, false, 0},
        {{"--timeout", "-5"}, false, 0},
        {{"--timeout", "+5"}, false, 0},
        {{"--timeout", "1.5"}, false, 0},
        {{"--timeout", "4294968"}, false, 0},
        {{"--timeout", "99999999999999999999999"}, false, 0},
        {{"--timeout="}, false, 0},
        {{"/s"}, false, 0},
    };
    for (const auto& c : kCases) {
        std::string joined;
        for (const auto& a : c.Args) {
            joined += a + " ";
        }
        SCOPED_TRACE(joined);
        std::string error;
        const auto options = ParseIdleOptions(c.Args, error);
        ASSERT_EQ(options.has_value(), c.Valid) << error;
        if (c.Valid) {
            EXPECT_EQ(options->TimeoutSeconds, c.Seconds);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
    std::string error;
    EXPECT_TRUE(ParseIdleOptions({"--help"}, error)->Help);
}

}  // namespace
