/*
 * Runs a small HTTP responder on the loopback interface for tests. The constructor binds an
 * ephemeral port and starts one thread that accepts connections one after another, reads each
 * request's head, records it under the mutex and passes the request target to the responder. A
 * non-empty answer is sent and the socket closed; an empty one parks the socket in heldConnections
 * until destruction. The destructor must wake the blocked accept before joining, and the reading
 * methods copy from the recorded heads under the same lock.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace
{
int listenOnLoopback (int& port)
{
    const auto fd = ::socket (AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error ("socket failed");

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname afterwards reads the chosen one back,
    // which is why length is passed in and out.
    address.sin_port = 0;

    socklen_t length = sizeof (address);
    // Any of the three steps failing closes the socket before throwing, so no descriptor is left
    // open.
    if (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::listen (fd, 16) != 0
        || ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length) != 0)
    {
        ::close (fd);
        throw std::runtime_error ("cannot listen on 127.0.0.1");
    }

    port = ntohs (address.sin_port);
    return fd;
}

const char* reasonFor (int status)
{
    switch (status)
    {
        case 200:
            return "OK";
        case 202:
            return "Accepted";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        default:
            // Codes not listed still get a reason phrase, keeping the status line well-formed.
            return "Status";
    }
}
} // namespace

LoopbackHttpServer::LoopbackHttpServer (Responder responderToUse)
    : responder (std::move (responderToUse))
{
    listener = listenOnLoopback (port);
    // The thread starts only after listener and port are set, since serve uses listener at once.
    thread = std::thread ([this]
                          { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Shutting the listener down makes a blocked accept return an error; serve then loops back,
    // sees stopping and exits, so join does not hang.
    stopping = true;
    ::shutdown (listener, SHUT_RDWR);
    thread.join();
    ::close (listener);

    // Held sockets are closed only after join, because the serving thread appends to
    // heldConnections without taking the lock.
    for (auto connection : heldConnections)
        ::close (connection);
}

std::string LoopbackHttpServer::address (const std::string& pathAndQuery) const
{
    return "http://127.0.0.1:" + std::to_string (port) + pathAndQuery;
}

std::vector<std::string> LoopbackHttpServer::requestLines() const
{
    const std::lock_guard<std::mutex> guard (lock);
    std::vector<std::string> lines;
    for (const auto& head : heads)
        lines.push_back (head.substr (0, head.find ("\r\n")));
    return lines;
}

std::vector<std::vector<std::string>> LoopbackHttpServer::requestHeaderNames() const
{
    const std::lock_guard<std::mutex> guard (lock);
    std::vector<std::vector<std::string>> names;
    for (const auto& head : heads)
    {
        names.emplace_back();
        // Header lines start after the request line and end at the blank line or when no further
        // CRLF exists; for "GET / HTTP/1.1\r\nHost: x\r\n" this yields "Host".
        for (auto lineStart = head.find ("\r\n") + 2; lineStart < head.size();)
        {
            const auto lineEnd = head.find ("\r\n", lineStart);
            if (lineEnd == lineStart || lineEnd == std::string::npos)
                break;

            names.back().push_back (head.substr (lineStart, head.find (':', lineStart) - lineStart));
            lineStart = lineEnd + 2;
        }
    }
    return names;
}

std::string LoopbackHttpServer::response (int status, const std::string& headers, const std::string& body)
{
    auto text = "HTTP/1.1 " + std::to_string (status) + " " + reasonFor (status) + "\r\n" + headers;
    // A 204 response carries no body, so it gets no Content-Length.
    if (status != 204)
        text += "Content-Length: " + std::to_string (body.size()) + "\r\n";

    return text + "Connection: close\r\n\r\n" + body;
}

int LoopbackHttpServer::unusedPort()
{
    // Binding and closing at once leaves a port that was just free and now has no listener.
    int port = 0;
    ::close (listenOnLoopback (port));
    return port;
}

void LoopbackHttpServer::serve()
{
    while (! stopping)
    {
        const auto connection = ::accept (listener, nullptr, nullptr);
        // A failed accept, including the one caused by shutdown, goes back to check stopping.
        if (connection < 0)
            continue;

        handle (connection);
    }
}

void LoopbackHttpServer::handle (int connection)
{
    // The 5-second receive timeout bounds how long a client that never finishes its head can block
    // the single serving thread.
    timeval timeout{ 5, 0 };
    ::setsockopt (connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof (timeout));

    std::string request;
    char buffer[1024];
    // Reading stops at the blank line ending the head; any body bytes are not used.
    while (request.find ("\r\n\r\n") == std::string::npos)
    {
        const auto received = ::recv (connection, buffer, sizeof (buffer), 0);
        if (received <= 0)
            break;

        request.append (buffer, static_cast<size_t> (received));
    }

    const auto line = request.substr (0, request.find ("\r\n"));
    // The target is the text between the first and second spaces, so "GET /v?x=1 HTTP/1.1" gives
    // "/v?x=1".
    const auto targetStart = line.find (' ') + 1;
    const auto target = line.substr (targetStart, line.find (' ', targetStart) - targetStart);

    {
        const std::lock_guard<std::mutex> guard (lock);
        // The stored head keeps the CRLF of its last header line but drops the blank line, which
        // the header-name scan relies on to find each line end.
        heads.push_back (request.substr (0, request.find ("\r\n\r\n") + 2));
    }

    // The responder runs outside the lock, so readers are not blocked while it works.
    const auto answer = responder (target);
    if (answer.empty())
    {
        heldConnections.push_back (connection);
        return;
    }

    ::send (connection, answer.data(), answer.size(), MSG_NOSIGNAL);
    ::close (connection);
}
