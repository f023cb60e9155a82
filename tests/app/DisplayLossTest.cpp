// The display-loss guard while it lives: a write to a connection whose other end has gone (as the X library's
// write to a server that just ended) fails with EPIPE instead of ending the process by SIGPIPE, and the signal's
// earlier handling comes back with the guard's end.
#include "app/DisplayLoss.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace {

TEST(DisplayLossTest, AWriteToAGoneDisplayFailsInsteadOfEndingTheGame)
{
    struct sigaction before { };
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &before), 0);
    ASSERT_EQ(before.sa_handler, SIG_DFL) << "the test program leaves SIGPIPE at its default";
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    close(ends[1]);
    {
        DisplayLossGuard guard([] { });
        const char request[4] = { 1, 2, 3, 4 };
        errno = 0;
        EXPECT_EQ(write(ends[0], request, sizeof request), -1);
        EXPECT_EQ(errno, EPIPE);
    }
    close(ends[0]);
    struct sigaction after { };
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, SIG_DFL);
}

} // namespace
