#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/**
    A tiny HTTP server on 127.0.0.1 (never any other address) for the update
    check's tests: it serves one connection at a time and answers each request
    from a function of its target.
*/
class LoopbackHttpServer
{
public:
    /** The raw HTTP response for a request target; an empty one holds the connection open unanswered. */
    using Responder = std::function<std::string (const std::string& target)>;

    /** Listens on a free loopback port and starts serving. */
    explicit LoopbackHttpServer (Responder responderToUse);
    /** Stops serving and closes every connection, answered or not. */
    ~LoopbackHttpServer();

    /** "http://127.0.0.1:<port>" followed by the given path and query. */
    std::string address (const std::string& pathAndQuery) const;

    /** The request lines received so far, oldest first. */
    std::vector<std::string> requestLines() const;

    /** The header names of each request received so far, oldest first. */
    std::vector<std::vector<std::string>> requestHeaderNames() const;

    /** A complete response with the given status, optional headers and body; the connection closes after it. */
    static std::string response (int status, const std::string& headers = {}, const std::string& body = {});

    /** A loopback port on which nothing listens, so that a connection to it is refused. */
    static int unusedPort();

private:
    void serve();
    void handle (int connection);

    Responder responder;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{ false };
    mutable std::mutex lock;
    std::vector<std::string> heads;
    std::vector<int> heldConnections;
    std::thread thread;

    LoopbackHttpServer (const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator= (const LoopbackHttpServer&) = delete;
};
