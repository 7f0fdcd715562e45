// Following the window through minimises, from the window manager's notifications as the
// program handles them: what the window is when each is handled, not when it was sent.
#include "viewer/MinimiseTracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using viewer::MinimiseTracker;
using Answer = MinimiseTracker::Answer;

// The window as one notification finds it.
enum class Seen {
    Minimised,       // minimised, off the screen
    MinimisedMapped, // minimised again by the time the notification of its map is handled
    NormalOffScreen, // not minimised, not yet mapped (or on another desktop)
    Shown,           // not minimised, on the screen
};

struct Sequence {
    const char* what;
    std::vector<Seen> notifications;
    std::vector<Answer> answers;
};

std::vector<Answer> follow(const std::vector<Seen>& notifications) {
    MinimiseTracker tracker;
    std::vector<Answer> answers;
    for (const Seen seen : notifications) {
        const bool minimised = seen == Seen::Minimised || seen == Seen::MinimisedMapped;
        const bool onScreen = seen == Seen::MinimisedMapped || seen == Seen::Shown;
        answers.push_back(tracker.observe(minimised, onScreen));
    }
    return answers;
}

std::string named(const std::vector<Answer>& answers) {
    std::string text;
    for (const Answer answer : answers) {
        static const char* const names[] = {"None", "Minimised", "AskAgain", "Back"};
        text += std::string(text.empty() ? "" : " ") + names[static_cast<int>(answer)];
    }
    return text;
}

using S = Seen;
using A = Answer;

class MinimiseSequences : public testing::TestWithParam<Sequence> {};

TEST_P(MinimiseSequences, AnswerEachMinimiseOnceAndAlwaysAskTheWindowBack) {
    const Sequence& sequence = GetParam();
    const std::vector<Answer> answers = follow(sequence.notifications);
    EXPECT_EQ(named(answers), named(sequence.answers)) << sequence.what;
    // The window is never left minimised: every notification that finds it so is answered by a
    // request to come back (a new minimise's or a repeated one).
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const Seen seen = sequence.notifications[i];
        if (seen == Seen::Minimised || seen == Seen::MinimisedMapped) {
            EXPECT_TRUE(answers[i] == Answer::Minimised || answers[i] == Answer::AskAgain)
                << sequence.what << ": notification " << i + 1 << " finds the window minimised";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    WindowManagers, MinimiseSequences,
    testing::Values(
        // openbox: the hidden state, the unmap and WM_STATE of one minimise; the window back.
        Sequence{"one minimise",
                 {S::Minimised, S::Minimised, S::Minimised, S::NormalOffScreen, S::Shown},
                 {A::Minimised, A::AskAgain, A::AskAgain, A::None, A::Back}},
        // The second request comes after the program has seen the window back: a minimise of
        // its own.
        Sequence{"a second request after the window is back",
                 {S::Minimised, S::Shown, S::Minimised, S::Shown},
                 {A::Minimised, A::Back, A::Minimised, A::Back}},
        // The second request comes after the window manager has put the window back but before
        // the program handles that: each notification of the return finds the window minimised
        // again, so the requests come as one, and the window is asked back again.
        Sequence{"a second request between the return and the program's look at it",
                 {S::Minimised, S::MinimisedMapped, S::Minimised, S::Minimised, S::Shown},
                 {A::Minimised, A::AskAgain, A::AskAgain, A::AskAgain, A::Back}},
        // fluxbox rewrites the state on the way: a normal state before the window is mapped,
        // then minimised again, then back.
        Sequence{"the state rewritten around one minimise",
                 {S::Minimised, S::NormalOffScreen, S::Minimised, S::NormalOffScreen, S::Shown,
                  S::Shown},
                 {A::Minimised, A::None, A::AskAgain, A::None, A::Back, A::None}},
        // A held minimise key: each repeat minimises the window once it is back.
        Sequence{"a held minimise key",
                 {S::Minimised, S::Shown, S::Minimised, S::MinimisedMapped, S::Shown, S::Minimised,
                  S::Minimised, S::Shown},
                 {A::Minimised, A::Back, A::Minimised, A::AskAgain, A::Back, A::Minimised,
                  A::AskAgain, A::Back}},
        // Another desktop shown: the window leaves the screen without being minimised.
        Sequence{"off the screen without a minimise",
                 {S::NormalOffScreen, S::Shown, S::Shown},
                 {A::None, A::None, A::None}}));

TEST(MinimiseTrackerTest, RestoringLastsUntilTheWindowIsSeenBack) {
    MinimiseTracker tracker;
    EXPECT_FALSE(tracker.restoring());
    tracker.observe(true, false);
    EXPECT_TRUE(tracker.restoring());
    tracker.observe(false, false);
    EXPECT_TRUE(tracker.restoring()) << "not minimised, but not yet on the screen";
    tracker.observe(false, true);
    EXPECT_FALSE(tracker.restoring());
}

} // namespace
