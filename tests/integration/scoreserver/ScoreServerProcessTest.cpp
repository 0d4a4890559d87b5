// The program itself: its command line, its listening line, loopback only, and a clean stop.
#include "integration/scoreserver/ScoreServerFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace integration {
namespace {

// The local address of the listening TCP socket on this port, from the kernel's table.
std::vector<std::string> listeningAddresses(int port)
{
    // A row's local field is hexadecimal ADDRESS:PORT. For example, 0100007F:1F90 splits at the
    // colon into the address 0100007F and the port 0x1F90, which is 8080. Both tables are read, so
    // a socket that listens on IPv6 would add an entry of its own and break a comparison with a
    // single address.
    std::vector<std::string> found;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line); // header
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            const auto colon = local.find(':');
            // State 0A is TCP's LISTEN. Connections that are already open on the same port have
            // other states and must not count. The colon is checked before the port is cut out, as
            // substr() needs a real position.
            if (state == "0A" && colon != std::string::npos &&
                std::stoi(local.substr(colon + 1), nullptr, 16) == port) {
                found.push_back(local.substr(0, colon));
            }
        }
    }
    return found;
}

// Makes one blocking TCP connection and closes it at once. A refused connection simply gives
// false, and the socket is closed on both outcomes.
bool connects(const char* address, int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address, &to.sin_addr);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    close(fd);
    return ok;
}

TEST_F(ScoreServerTest, PrintsOneListeningLineAndBindsOnlyTheLoopbackAddress)
{
    EXPECT_EQ(server_.listeningLine(), "listening on 127.0.0.1:" + std::to_string(server_.port()));
    // 0100007F is 127.0.0.1 in the kernel's byte order; nothing listens on any other address.
    EXPECT_EQ(listeningAddresses(server_.port()), std::vector<std::string>{"0100007F"});
    EXPECT_TRUE(connects("127.0.0.1", server_.port()));
    EXPECT_FALSE(connects("127.0.0.2", server_.port())) << "bound to more than 127.0.0.1";
}

TEST_F(ScoreServerTest, AGivenPortIsUsedAndABusyPortIsAClearError)
{
    const int taken = server_.port();
    ServerProcess second;
    // The second server gets a database file of its own, so the busy port is the only thing the
    // two servers compete for.
    EXPECT_FALSE(
        second.start(scoreServerBinary(), {"--port", std::to_string(taken), "--db", folder_.file("b.db")}));
    EXPECT_EQ(second.waitForExit(), std::optional<int>(1));

    // The port has to be given up before the same number can be asked for again. The new server
    // also takes over the fixture's database file, which the first one has finished with.
    ASSERT_EQ(stopServer(), std::optional<int>(0));
    ServerProcess again;
    ASSERT_TRUE(again.start(scoreServerBinary(), {"--port", std::to_string(taken), "--db", database_}));
    EXPECT_EQ(again.port(), taken);
    EXPECT_EQ(again.stop(), std::optional<int>(0));
}

TEST_F(ScoreServerTest, SigtermRightAfterTheListeningLineStopsItCleanly)
{
    // The signal goes out as soon as start() has read the line, so a server that prints it before
    // it can handle SIGTERM would die from the signal and stop() would return nullopt. Ten rounds
    // give such a race several chances to show. They share quick.db, so the later rounds open a
    // file that an earlier one left.
    for (int i = 0; i < 10; ++i) {
        ServerProcess quick;
        ASSERT_TRUE(quick.start(scoreServerBinary(), {"--port", "0", "--db", folder_.file("quick.db")}));
        EXPECT_EQ(quick.stop(), std::optional<int>(0));
    }
}

TEST_F(ScoreServerTest, AMalformedCommandLineIsRefused)
{
    // Each entry has to be refused: required options are missing, a port is out of range (65536 is
    // one above the highest, 65535), a battle address lacks its host or a usable port, an option
    // is unknown, or an option lacks its value.
    const std::vector<std::vector<std::string>> lines = {
        {},
        {"--port", "0"},
        {"--db", database_},
        {"--port", "65536", "--db", database_},
        {"--port", "-1", "--db", database_},
        {"--port", "0", "--db", database_, "--battle", "127.0.0.1"},
        {"--port", "0", "--db", database_, "--battle", ":3010"},
        {"--port", "0", "--db", database_, "--battle", "host:0"},
        {"--port", "0", "--db", database_, "--listen", "0.0.0.0"},
        {"--port", "0", "--db", database_, "--static"},
    };
    for (const auto& line : lines) {
        ServerProcess refused;
        EXPECT_FALSE(refused.start(scoreServerBinary(), line));
        // Status 2 stands for a command line that cannot be accepted, apart from status 1 for a
        // proper one whose start then fails, as with the busy port above.
        EXPECT_EQ(refused.waitForExit(), std::optional<int>(2));
    }
    // This command line is well formed and only the folder is missing, so the status is 1 and not
    // 2.
    ServerProcess noFolder;
    EXPECT_FALSE(noFolder.start(scoreServerBinary(),
                                {"--port", "0", "--db", database_, "--static", folder_.file("none")}));
    EXPECT_EQ(noFolder.waitForExit(), std::optional<int>(1));
}

} // namespace
} // namespace integration
