/*
 * Tests the processor's background update check against a local HTTP server. Only a final status
 * of 202 sets newVersionAvailable: five redirects are followed, but a sixth is not. Each processor
 * sends its own single GET carrying only the transfer library's headers. A second start does
 * nothing, deleting the processor waits for a silent server until the transfer times out, and the
 * built-in address ends quickly without a network. Constructing a processor starts the check, so
 * the helpers join updateCheckThread before reading the flag.
 */
#include "LoopbackHttpServer.h"
#include "processor/KesmoAudioProcessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace
{
using Clock = std::chrono::steady_clock;

const std::string servicePath = "/kesmo_update.php?v=";
const std::string expectedRequestLine = "GET /kesmo_update.php?v=1.1.8 HTTP/1.1";

// Default settings, with only the base address pointed at the local server.
UpdateCheckSettings settingsFor (const std::string& baseAddress)
{
    UpdateCheckSettings settings;
    settings.baseAddress = baseAddress;
    return settings;
}

/** Runs one processor's check to its end and gives its flag. */
bool checkAgainst (const std::string& baseAddress)
{
    // Constructing the processor starts the check. Joining the thread makes the flag final before
    // it is read.
    KesmoAudioProcessor processor (settingsFor (baseAddress));
    KesmoAudioProcessor::joinThread (processor.updateCheckThread);
    return processor.newVersionAvailable.load();
}

/** Redirects the service to /hop1, /hop1 to /hop2 and so on; /hop<hops> answers with the final status. */
LoopbackHttpServer::Responder redirectChain (int hops, int finalStatus)
{
    return [hops, finalStatus] (const std::string& target)
    {
        // rfind with position 0 is a prefix test. The service path counts as hop 0, and "/hop3"
        // gives 3, which answers 302 to /hop4 until hop equals hops.
        const auto hop = target.rfind ("/hop", 0) == 0 ? std::stoi (target.substr (4)) : 0;
        if (hop == hops)
            return LoopbackHttpServer::response (finalStatus);

        return LoopbackHttpServer::response (302, "Location: /hop" + std::to_string (hop + 1) + "\r\n");
    };
}

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}
} // namespace

TEST (UpdateCheck, OnlyAFinalStatusOf202SetsTheFlag)
{
    struct Case
    {
        const char* what;
        LoopbackHttpServer::Responder responder;
        bool expected;
        size_t requests;
    };

    // Each responder gives the same status and body whatever the target.
    const auto answer = [] (int status, const std::string& body = {})
    { return [status, body] (const std::string&)
      { return LoopbackHttpServer::response (status, {}, body); }; };

    // The expected request count is the number of redirects plus one. Five redirects make 6
    // requests and set the flag. A sixth redirect, or a loop, stops at 6 requests with the flag
    // clear, and no body or status other than 202 counts.
    const Case cases[] = {
        { "202", answer (202), true, 1 },
        { "202 with a body", answer (202, "1.2.0"), true, 1 },
        { "200 with a body", answer (200, "a newer version exists"), false, 1 },
        { "204", answer (204), false, 1 },
        { "404", answer (404, "not found"), false, 1 },
        { "two redirects, then 202", redirectChain (2, 202), true, 3 },
        { "five redirects, then 202", redirectChain (5, 202), true, 6 },
        { "six redirects, then 202", redirectChain (6, 202), false, 6 },
        { "redirect loop", [] (const std::string&)
          { return LoopbackHttpServer::response (302, "Location: /kesmo_update.php?v=1.1.8\r\n"); },
          false,
          6 },
        { "redirect chain ending in 200", redirectChain (1, 200), false, 2 },
    };

    for (const auto& c : cases)
    {
        // A new server for each case, so the request lines of one case never mix with those of
        // another.
        LoopbackHttpServer server (c.responder);
        EXPECT_EQ (checkAgainst (server.address (servicePath)), c.expected) << c.what;
        EXPECT_EQ (server.requestLines().size(), c.requests) << c.what;
    }
}

TEST (UpdateCheck, RefusedConnectionLeavesTheFlagClear)
{
    // Nothing listens on this port, so the connection is refused.
    const auto port = LoopbackHttpServer::unusedPort();
    EXPECT_FALSE (checkAgainst ("http://127.0.0.1:" + std::to_string (port) + servicePath));
}

TEST (UpdateCheck, RequestCarriesTheVersionAndNoHeadersOfItsOwn)
{
    LoopbackHttpServer server ([] (const std::string&)
                               { return LoopbackHttpServer::response (204); });
    checkAgainst (server.address (servicePath));
    // Exactly one request line, carrying the version as the v query value.
    EXPECT_EQ (server.requestLines(), std::vector<std::string>{ expectedRequestLine });

    // Only the transfer library's own headers: the check adds none.
    const std::vector<std::string> ownHeaders{ "Host", "User-Agent", "Accept" };
    EXPECT_EQ (server.requestHeaderNames(), std::vector<std::vector<std::string>>{ ownHeaders });
}

TEST (UpdateCheck, EveryProcessorMakesItsOwnRequest)
{
    LoopbackHttpServer server ([] (const std::string&)
                               { return LoopbackHttpServer::response (202); });
    {
        KesmoAudioProcessor first (settingsFor (server.address (servicePath)));
        KesmoAudioProcessor second (settingsFor (server.address (servicePath)));
        KesmoAudioProcessor::joinThread (first.updateCheckThread);
        KesmoAudioProcessor::joinThread (second.updateCheckThread);
        EXPECT_TRUE (first.newVersionAvailable.load());
        EXPECT_TRUE (second.newVersionAvailable.load());
    }
    // The processors are destroyed at the closing brace, and the server has seen two identical
    // requests, one from each processor.
    EXPECT_EQ (server.requestLines(), (std::vector<std::string>{ expectedRequestLine, expectedRequestLine }));
}

TEST (UpdateCheck, ASecondStartStartsNothing)
{
    LoopbackHttpServer server ([] (const std::string&)
                               { return LoopbackHttpServer::response (202); });
    {
        KesmoAudioProcessor processor (settingsFor (server.address (servicePath)));
        KesmoAudioProcessor::joinThread (processor.updateCheckThread);
        // updateCheckStarted stays set after the thread ends, so calling startUpdateCheck again
        // creates no thread.
        EXPECT_TRUE (processor.updateCheckStarted.load());

        processor.startUpdateCheck();
        EXPECT_FALSE (processor.updateCheckThread.joinable());
    }
    EXPECT_EQ (server.requestLines().size(), 1u);
}

TEST (UpdateCheck, DeletionWaitsForAServerThatNeverAnswersUntilTheTimeout)
{
    // The server sends no response, so the request can only end at the transfer's timeout.
    LoopbackHttpServer server ([] (const std::string&)
                               { return std::string(); });

    auto processor = std::make_unique<KesmoAudioProcessor> (settingsFor (server.address (servicePath)));
    const auto start = Clock::now();
    // Destroying the processor blocks until the check's thread ends, which the measured time
    // shows.
    processor.reset();
    const auto seconds = secondsSince (start);

    // The transfer gives up after three seconds without data.
    EXPECT_GT (seconds, 2.0);
    EXPECT_LT (seconds, 20.0);
    EXPECT_EQ (server.requestLines(), std::vector<std::string>{ expectedRequestLine });
}

TEST (UpdateCheck, BuiltInServiceFailsFastWithoutNetwork)
{
    const auto builtIn = UpdateCheckSettings::builtInBaseAddress();
    EXPECT_TRUE (builtIn.startsWith ("https://")) << builtIn;
    EXPECT_TRUE (builtIn.endsWith ("/kesmo_update.php?v=")) << builtIn;

    // Every other test creates processors with this address, so the check must
    // end without reaching anybody. How long the failing name lookup takes is
    // the machine's resolver's affair: offline, it often answers only after
    // its 5 s retry, so only a check that hangs is caught here.
    const auto start = Clock::now();
    // No address is reached, so the flag stays clear. Only a hang past 15 s fails.
    EXPECT_FALSE (checkAgainst (builtIn.toStdString()));
    EXPECT_LT (secondsSince (start), 15.0);
}
