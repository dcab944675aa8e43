// A WinHLLAPI server on the 4 x 10 test screen, listening in a private temporary folder,
// with a host that records what the server asks of the window, and raw client sockets.
#pragma once

#include "automation/hllapi_server.h"

#include "../keyboard_actions/screen_fixture.h"
#include "../support/recording_hllapi_host.h"
#include "../support/temp_dir.h"

#include <map>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class HllapiServerTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        Wnd.nHllapiTask = 1;
        Wnd.chHllapiEscape = '@';
        Wnd.bHllapiUpdateQueried = 1;
        folder = dir.File("orvane");
        server = std::make_unique<CHllapiServer>(host);
        SetHllapiServer(server.get());
        ASSERT_TRUE(server->Listen(folder));
        ASSERT_EQ(host.watched.size(), 1u);
        listenFd = host.watched[0];
    }
    void TearDown() override
    {
        for (int fd : clients)
            close(fd);
        SetHllapiServer(nullptr);
        server.reset();
        ScreenTest::TearDown();
    }

    // A connected client; the server accepts it at once. Returns the client's end and sets
    // `serverEnd` to the server's.
    int Connect(int* serverEnd = nullptr)
    {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        server->SocketPath().copy(a.sun_path, sizeof a.sun_path - 1);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        const std::size_t before = host.watched.size();
        server->OnReadable(listenFd);
        if (serverEnd)
            *serverEnd = host.watched.size() > before ? host.watched.back() : -1;
        clients.push_back(fd);
        return fd;
    }
    // Writes raw bytes from a client and lets the server read them.
    void Feed(int client, int serverEnd, const std::vector<std::uint8_t>& bytes)
    {
        ASSERT_TRUE(hllapi::WriteAll(client, bytes.data(), bytes.size()));
        server->OnReadable(serverEnd);
    }
    static std::vector<std::uint8_t> Frame(const hllapi::Request& r) { return hllapi::EncodeRequest(r); }

    // The next frame the server sent to a client, or nullopt when the server closed it;
    // frames that came in one read are kept for the next call.
    std::optional<hllapi::Reply> Read(int client)
    {
        hllapi::FrameReader& reader = readers[client];
        for (;;) {
            if (auto p = reader.Next())
                return hllapi::DecodeReply(*p);
            std::uint8_t b[8192];
            ssize_t n = recv(client, b, sizeof b, 0);
            if (n <= 0)
                return std::nullopt;
            reader.Feed(b, static_cast<std::size_t>(n));
        }
    }
    static hllapi::Request Sync(std::uint32_t function, std::string data = {}, std::uint32_t length = 0,
                                std::uint32_t position = 0, std::uint32_t option = 0)
    {
        hllapi::Request r;
        r.function = function;
        r.data.assign(data.begin(), data.end());
        r.length = length;
        r.position = position;
        r.option = option;
        return r;
    }
    static hllapi::Request AsyncOf(hllapi::Request r)
    {
        r.kind = hllapi::RequestKind::Async;
        return r;
    }
    static hllapi::Request CancelOf(std::uint16_t function)
    {
        hllapi::Request r;
        r.kind = hllapi::RequestKind::Cancel;
        r.option = function;
        return r;
    }
    // Sends a request from a client and reads the next frame the client gets.
    std::optional<hllapi::Reply> Ask(int client, int serverEnd, const hllapi::Request& r)
    {
        Feed(client, serverEnd, Frame(r));
        return Read(client);
    }
    hllapi::Reply Run(HllapiClient client, const hllapi::Request& r)
    {
        HllapiOutcome o = RunHllapiRequest(*server, client, r);
        EXPECT_FALSE(o.pending) << "function " << r.function;
        return o.reply;
    }

    TempDir dir;
    std::string folder;
    RecordingHllapiHost host;
    std::unique_ptr<CHllapiServer> server;
    int listenFd = -1;
    std::vector<int> clients;
    std::map<int, hllapi::FrameReader> readers;
};
