// Talks to the built binary over pipes, as an assistant would.
#include "Data/Database.h"
#include "Data/Store.h"
#include "Meetings/Search/MeetingSearchIndex.h"
#include "Support/Settings/UserDefaults.h"
#include "support/Await.h"
#include "support/ProcessRunner.h"
#include "support/TestSupport.h"
#include "support/WriteFaults.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Hashes the whole content, so a change of any byte in the file shows.
QByteArray digest(const QString &path)
{
    return QCryptographicHash::hash(TestSupport::readFile(path), QCryptographicHash::Sha256);
}

// Runs the binary with `--mcp` and exchanges one JSON message per line with it. `ask` and
// `callTool` take the next line out as the answer, so a reply left unread would be mistaken for
// the answer to a later request. `restOfOutput` and `errors` are empty until `close` has run.
class MCPProcess
{
public:
    MCPProcess(const QString &dataDir, const QString &configDir,
               const QString &language = QStringLiteral("pl"),
               const QString &timeZone = QStringLiteral("UTC"))
    {
        // Set up before the start, as a running process keeps the environment it was given. The
        // language decides the texts the tests compare, and the zone the dates and times in them;
        // the two directories keep the binary on the test's own store and settings.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LANGUAGE"), language);
        environment.insert(QStringLiteral("VELMORA_DATA_DIR"), dataDir);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir);
        // The tests read the server's log from standard error.
        environment.insert(QStringLiteral("VELMORA_LOG_STDERR"), QStringLiteral("1"));
        environment.insert(QStringLiteral("TZ"), timeZone);
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(VELMORA_BINARY), {QStringLiteral("--mcp")});
        m_process.waitForStarted();
    }
    ~MCPProcess()
    {
        // A failed assertion leaves the test before `close`, and the server would otherwise go on
        // waiting for input.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // The newline ends the message, so `line` must not hold one itself.
    void send(const QByteArray &line) { m_process.write(line + '\n'); }

    // The next reply line, or nothing after `patience` milliseconds of silence.
    std::optional<QByteArray> reply(int patience = 10000)
    {
        while (!m_process.canReadLine()) {
            // The wait starts anew whenever data comes in, so a long reply in pieces may take more
            // than `patience` in total. It also fails when the process has exited, which gives no
            // reply either.
            if (!m_process.waitForReadyRead(patience)) {
                return std::nullopt;
            }
        }
        QByteArray line = m_process.readLine();
        EXPECT_TRUE(line.endsWith('\n'));
        line.chop(1);
        EXPECT_FALSE(line.contains('\n'));
        return line;
    }

    QJsonObject ask(const QByteArray &line)
    {
        send(line);
        const auto answer = reply();
        // The message shows the first 200 bytes, as some requests are megabytes long.
        EXPECT_TRUE(answer.has_value()) << line.left(200).constData();
        QJsonParseError error{};
        // With no answer this parses an empty array, and the caller gets an empty object: its
        // checks then fail, but the test does not crash.
        const QJsonDocument document =
            QJsonDocument::fromJson(answer.value_or(QByteArray()), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << answer.value_or("").constData();
        return document.object();
    }

    QJsonObject callTool(const char *name, const QJsonObject &arguments, int id = 1)
    {
        const QJsonObject request{
            {"jsonrpc", "2.0"},
            {"id", id},
            {"method", "tools/call"},
            {"params", QJsonObject{{"name", name}, {"arguments", arguments}}}};
        // Compact, because indented JSON has line breaks and would be sent as several messages.
        return ask(QJsonDocument(request).toJson(QJsonDocument::Compact));
    }

    // Closes input and waits for the exit; returns the exit code.
    int close()
    {
        // The end of input is what tells the server to stop.
        m_process.closeWriteChannel();
        EXPECT_TRUE(m_process.waitForFinished(20000));
        // Holds whatever no `reply` call has taken, so a test can show that the server wrote
        // nothing more.
        m_rest = m_process.readAllStandardOutput();
        m_errors += m_process.readAllStandardError();
        // A crash gives -1, so it cannot pass for a clean exit with code 0.
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    QByteArray restOfOutput() const { return m_rest; }
    QByteArray errors() const { return m_errors; }

private:
    QProcess m_process;
    QByteArray m_rest;
    QByteArray m_errors;
};

QString toolText(const QJsonObject &reply)
{
    // A missing step on this path gives an empty string, so a protocol error, which has no
    // `result`, reads as empty text.
    return reply["result"]["content"][0]["text"].toString();
}

bool toolError(const QJsonObject &reply)
{
    // Also false for a protocol error, so a false result alone does not show that the call worked.
    return reply["result"]["isError"].toBool();
}

// Fills a store and a search index with one finished meeting, one still being recorded and one
// note, and turns access on. The objects that write them are local to `SetUp`, and a test starts
// the binary afterwards on the files alone.
class MCPEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setAccess(true);
        auto container = Store::openContainer(data.file(QStringLiteral("Velmora.store")));
        auto index =
            std::make_shared<MeetingSearchIndex>(data.file(QStringLiteral("Search.sqlite")), false);
        Database database(container, index);

        // The line break must turn into a space in lists, which give one line to a record, while
        // the meeting's own page keeps it.
        budget.title = QStringLiteral("Budżet\nkampanii");
        budget.createdAt = QDateTime(QDate(2026, 10, 2), QTime(9, 30), Qt::UTC);
        // In seconds, shown as 2:05.
        budget.duration = 125;
        budget.appName = QStringLiteral("Zoom");
        budget.status = MeetingStatus::completed;
        budget.notes = QStringLiteral("ustalić kwoty");
        // The key matches the segment's `speaker` below, which is how "Ania" comes to stand in the
        // transcript in place of "1".
        budget.speakerNames.insert(QStringLiteral("1"), QStringLiteral("Ania"));
        TestAwait::run(database.createMeeting(budget));
        MeetingSegmentRecord said;
        said.meetingID = budget.id;
        said.track = MeetingTrack::them;
        said.speaker = QStringLiteral("1");
        said.text = QStringLiteral("Na reklamy wydamy sto zł.");
        // Shown as [1:05] in the transcript and in search results.
        said.start = 65;
        said.end = 70;
        TestAwait::run(database.appendSegment(said));

        live.title = QStringLiteral("Stand-up");
        live.createdAt = QDateTime(QDate(2026, 9, 1), QTime(8, 0), Qt::UTC);
        // Listed with a remark that it is being recorded, in place of an app name.
        live.status = MeetingStatus::recording;
        TestAwait::run(database.createMeeting(live));

        // Without a title the note goes by the first sentence of its body, "Kupić kawę dla
        // zespołu".
        note.title = QString();
        note.body = QStringLiteral("Kupić kawę dla zespołu. Potem reszta.");
        note.createdAt = QDateTime(QDate(2026, 10, 3), QTime(12, 0), Qt::UTC);
        note.audioFileName = QStringLiteral("x.wav");
        note.audioDuration = 42;
        TestAwait::run(database.createNote(note));
        // Comes last, when the records are in the store. The server leaves the index file
        // unchanged, so its searches depend on what is in there by now.
        QCoro::waitFor(index->prepare(database));
    }

    void setAccess(bool on)
    {
        // The path lies under the directory passed as XDG_CONFIG_HOME, so this reaches a server
        // that is already running as well.
        UserDefaults::atPath(config.file(QStringLiteral("Velmora/com.velmora.app.json")))
            .set(QStringLiteral("meetings.mcp"), on);
    }

    TestSupport::ScratchDir data;
    TestSupport::ScratchDir config;
    MeetingRecord budget;
    MeetingRecord live;
    NoteRecord note;
};

TEST_F(MCPEndToEndTest, HandshakeListingPingAndNotifications)
{
    MCPProcess mcp(data.path(), config.path());
    struct Case
    {
        const char *requested;
        const char *answered;
    };
    for (const Case c : {Case{"2025-06-18", "2025-06-18"}, Case{"2025-03-26", "2025-03-26"},
                         Case{"2024-11-05", "2024-11-05"}, Case{"2030-01-01", "2025-06-18"}}) {
        const QJsonObject reply = mcp.ask(
            QByteArray(
                R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":")") +
            c.requested + R"("}})");
        // A known protocol version is given back as asked; for an unknown one the server offers
        // 2025-06-18 and leaves the choice to the client.
        EXPECT_EQ(reply["result"]["protocolVersion"].toString(), c.answered);
    }
    const QJsonArray tools = mcp.ask(R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})")
                                 .value("result")["tools"]
                                 .toArray();
    QStringList names;
    for (const QJsonValue &tool : tools) {
        names.append(tool["name"].toString());
    }
    // The order is compared too, and the two checks below rely on it for their indexes.
    EXPECT_EQ(names, (QStringList{"list_meetings", "get_meeting", "search_meetings", "list_notes",
                                  "get_note"}));
    EXPECT_FALSE(tools[0].toObject()["inputSchema"].toObject().contains("required"));
    EXPECT_EQ(tools[1]["inputSchema"]["required"].toArray(), QJsonArray{"id"});

    // Notifications get no reply: the next line out answers the ping after them.
    mcp.send(R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
    // A tool call without an id is a notification as well and gets no answer, even though the tool
    // exists.
    mcp.send(R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"list_meetings"}})");
    const QJsonObject ping = mcp.ask(R"({"jsonrpc":"2.0","id":"p","method":"ping"})");
    EXPECT_EQ(ping["id"].toString(), "p");
    EXPECT_TRUE(ping["result"].toObject().isEmpty());

    // The JSON-RPC code for an unknown method.
    EXPECT_EQ(mcp.ask(R"({"jsonrpc":"2.0","id":4,"method":"prompts/list"})")
                  .value("error")["code"]
                  .toInt(),
              -32601);
    // A batch is refused as a whole, with a single error object and not an array.
    EXPECT_EQ(
        mcp.ask(R"([{"jsonrpc":"2.0","id":5,"method":"ping"}])").value("error")["code"].toInt(),
        -32600);

    EXPECT_EQ(mcp.close(), 0);
    // Nothing is left over, so the notifications had no late answer either.
    EXPECT_TRUE(mcp.restOfOutput().isEmpty());
    EXPECT_TRUE(mcp.errors().contains("MCP server stopped: input closed"));
    EXPECT_TRUE(mcp.errors().contains("MCP server started"));
}

TEST_F(MCPEndToEndTest, ToolsAnswerFromTheStoreAndIndex)
{
    MCPProcess mcp(data.path(), config.path());
    // The server prints ids in capitals and without braces.
    const QString budgetID = budget.id.toString(QUuid::WithoutBraces).toUpper();

    const QString listed = toolText(mcp.callTool("list_meetings", {}));
    // Newest first, with lengths as minutes and seconds.
    EXPECT_EQ(listed, "- 2026-10-02 09:30 · Budżet kampanii · 2:05 · Zoom · id: " + budgetID +
                          "\n- 2026-09-01 08:00 · Stand-up · 0:00 · nagrywa się teraz · id: " +
                          live.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_TRUE(
        toolText(mcp.callTool("list_meetings", {{"since", "2026-10-01"}})).contains("Budżet"));
    EXPECT_FALSE(
        toolText(mcp.callTool("list_meetings", {{"since", "2026-10-01"}})).contains("Stand-up"));
    // A full timestamp is accepted as well as a plain date. With nothing that recent, the answer
    // is a sentence and not an error.
    EXPECT_EQ(toolText(mcp.callTool("list_meetings", {{"since", "2027-01-01T00:00:00Z"}})),
              "Brak spotkań.");

    // Ids are matched without regard to case.
    const QJsonObject meeting = mcp.callTool("get_meeting", {{"id", budgetID.toLower()}});
    EXPECT_FALSE(toolError(meeting));
    EXPECT_TRUE(toolText(meeting).startsWith("# Budżet\nkampanii"));
    EXPECT_TRUE(toolText(meeting).contains("**[1:05] Ania:** Na reklamy wydamy sto zł."));
    EXPECT_FALSE(toolText(mcp.callTool("get_meeting", {{"id", budgetID}, {"transcript", false}}))
                     .contains("Transkrypt"));

    // The transcript has "reklamy" and the query "reklamami": another form of the word must find
    // it. The same goes for "kawy" and "kawę" below.
    const QString found = toolText(mcp.callTool("search_meetings", {{"query", "reklamami"}}));
    EXPECT_EQ(found,
              "- Budżet kampanii (2026-10-02 09:30) [1:05] Ania: Na reklamy wydamy sto zł. · id: " +
                  budgetID);
    const QString notes = toolText(mcp.callTool("search_meetings", {{"query", "kawy"}}));
    EXPECT_TRUE(
        notes.startsWith("- Notatka: Kupić kawę dla zespołu (2026-10-03 12:00) · note id: "));

    const QString noteID = note.id.toString(QUuid::WithoutBraces).toUpper();
    EXPECT_EQ(toolText(mcp.callTool("list_notes", {})),
              "- 2026-10-03 12:00 · Kupić kawę dla zespołu · nagranie 0:42 · id: " + noteID);
    // A space before the id is ignored. A line break there is not, as the argument rules below
    // show.
    EXPECT_EQ(
        toolText(mcp.callTool("get_note", {{"id", " " + noteID}})),
        "# Kupić kawę dla zespołu\n\n2026-10-03 12:00 · nagranie 0:42\n\nKupić kawę dla zespołu. "
        "Potem reszta.");
    EXPECT_EQ(mcp.close(), 0);
}

TEST_F(MCPEndToEndTest, ArgumentRulesGiveToolErrors)
{
    MCPProcess mcp(data.path(), config.path());
    struct Case
    {
        const char *tool;
        QJsonObject arguments;
        // Compared as the beginning of the reply, so a message may go on after it.
        const char *text;
    };
    // Three kinds of bad id are told apart: a missing or malformed one asks for an id, while a
    // well-formed one that matches nothing says there is no such record. A query of the wrong type
    // counts as missing.
    const Case cases[] = {
        {"list_meetings", {{"since", "2026-13-01"}}, "Nieprawidłowa data w „since”."},
        {"list_notes", {{"since", "yesterday"}}, "Nieprawidłowa data w „since”."},
        {"search_meetings", {}, "Podaj, czego szukać (query)."},
        {"search_meetings", {{"query", 5}}, "Podaj, czego szukać (query)."},
        {"get_meeting",
         {{"id", "nope"}},
         "Podaj id spotkania z list_meetings albo search_meetings."},
        {"get_meeting",
         {{"id", "\n" + QUuid::createUuid().toString(QUuid::WithoutBraces)}},
         "Podaj id spotkania z list_meetings albo search_meetings."},
        {"get_meeting",
         {{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)}},
         "Nie ma spotkania o tym id."},
        {"get_note", {}, "Podaj id notatki z list_notes albo search_meetings."},
        {"get_note",
         {{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)}},
         "Nie ma notatki o tym id."},
    };
    for (const Case &c : cases) {
        const QJsonObject reply = mcp.callTool(c.tool, c.arguments);
        EXPECT_TRUE(toolError(reply)) << c.tool;
        EXPECT_TRUE(toolText(reply).startsWith(QString::fromUtf8(c.text)))
            << c.tool << " " << toolText(reply).toStdString();
    }
    // Limits clamp; a limit of the wrong kind falls back to the default.
    for (const QJsonValue &limit :
         {QJsonValue(0), QJsonValue(-5), QJsonValue("7"), QJsonValue(1.0)}) {
        const QString text = toolText(mcp.callTool("list_meetings", {{"limit", limit}}));
        // The store has two meetings, so one line break means both were listed and none means a
        // limit of 1. The values 0 and -5 are raised to 1; the string "7" is ignored, and the
        // default lets both through.
        EXPECT_EQ(text.count('\n'), limit.isString() ? 1 : 0);
    }
    // An unknown tool is a protocol error, unlike bad arguments, which come back as a tool result
    // marked as an error. The request also shows that the "jsonrpc" field may be left out.
    EXPECT_EQ(mcp.ask(R"({"id":9,"method":"tools/call","params":{"name":"drop"}})")
                  .value("error")["message"]
                  .toString(),
              "Unknown tool: drop");
    EXPECT_EQ(mcp.close(), 0);
}

TEST_F(MCPEndToEndTest, AccessSwitchedOffWhileServing)
{
    MCPProcess mcp(data.path(), config.path());
    EXPECT_EQ(
        mcp.ask(R"({"id":1,"method":"tools/list"})").value("result")["tools"].toArray().size(), 5);
    // The same process goes on serving, so the setting has to be read again for later requests and
    // not just at the start.
    setAccess(false);
    EXPECT_TRUE(
        mcp.ask(R"({"id":2,"method":"tools/list"})").value("result")["tools"].toArray().isEmpty());
    // A client may still call a tool it listed earlier, so the call itself is refused too, with a
    // text that says what to do.
    const QJsonObject call = mcp.callTool("list_meetings", {});
    EXPECT_TRUE(toolError(call));
    EXPECT_TRUE(toolText(call).startsWith("Włącz dostęp w Velmora"));
    setAccess(true);
    // Access comes back without a restart.
    EXPECT_FALSE(toolError(mcp.callTool("list_meetings", {})));
    EXPECT_EQ(mcp.close(), 0);
}

TEST_F(MCPEndToEndTest, TheServerSpeaksTheInterfaceLanguage)
{
    // With access off, a call gives a fixed message whose Polish wording is checked in the test
    // above, which makes the language easy to compare.
    setAccess(false);
    MCPProcess mcp(data.path(), config.path(), QStringLiteral("en"));
    const QJsonObject call = mcp.callTool("list_meetings", {});
    EXPECT_TRUE(toolError(call));
    EXPECT_TRUE(toolText(call).startsWith("Turn on access in Velmora"))
        << toolText(call).toStdString();
    EXPECT_EQ(mcp.close(), 0);
}

TEST_F(MCPEndToEndTest, BadInputIsAnsweredAndServingGoesOn)
{
    MCPProcess mcp(data.path(), config.path());
    struct Case
    {
        QByteArray line;
        // 0 means that the request must succeed.
        int code;
    };
    const Case cases[] = {
        {"{\"id\":1,", -32700},
        {"x", -32700},
        {QByteArray(10000, '[') + QByteArray(10000, ']'), -32700},
        {"{\"id\":1,\"method\":\"ping\",\"x\":\"" + QByteArray(4 * 1024 * 1024, 'a') + "\"}", 0},
        {"{\"id\":\"\xff\xfe\",\"method\":\"ping\"}", 0},
        // A number no double can hold is not readable JSON here.
        {"{\"id\":1e400,\"method\":\"ping\"}", -32700},
        // An integer past 64 bits is read as a double and echoed.
        {"{\"id\":99999999999999999999,\"method\":\"ping\"}", 0},
        {"{\"id\":7,\"method\":5}", -32600},
    };
    for (const Case &c : cases) {
        // All lines go to one process, so each answer also shows that the line before it did no
        // lasting harm.
        const QJsonObject reply = mcp.ask(c.line);
        if (c.code == 0) {
            EXPECT_TRUE(reply.contains("result")) << c.line.left(60).constData();
        } else {
            EXPECT_EQ(reply["error"]["code"].toInt(), c.code) << c.line.left(60).constData();
        }
    }
    // A byte that is not valid UTF-8 comes back as the replacement character, so the reply itself
    // stays valid text.
    EXPECT_EQ(mcp.ask("{\"id\":\"\xff\",\"method\":\"ping\"}")["id"].toString(),
              QString(QChar(0xFFFD)));
    // An ordinary request at the end shows that answers still match their requests.
    EXPECT_EQ(mcp.ask(R"({"id":8,"method":"ping"})")["id"].toInt(), 8);
    EXPECT_EQ(mcp.close(), 0);
}

TEST_F(MCPEndToEndTest, StoreAndIndexStayByteIdentical)
{
    const QString store = data.file(QStringLiteral("Velmora.store"));
    const QString index = data.file(QStringLiteral("Search.sqlite"));
    // Taken after `SetUp` has finished writing and before the server starts.
    const QByteArray storeBefore = digest(store);
    const QByteArray indexBefore = digest(index);
    {
        // The inner block ends the process before the files are hashed again, so anything written
        // on the way out counts too.
        MCPProcess mcp(data.path(), config.path());
        for (const char *tool : {"list_meetings", "list_notes"}) {
            EXPECT_FALSE(toolError(mcp.callTool(tool, {})));
        }
        mcp.callTool("search_meetings", {{"query", "budżet"}});
        EXPECT_EQ(mcp.close(), 0);
    }
    EXPECT_EQ(digest(store), storeBefore);
    EXPECT_EQ(digest(index), indexBefore);
}

// A zone the system does not know is read as UTC: every line keeps its
// date, and "since" keeps what came before it out.
TEST_F(MCPEndToEndTest, AnUnknownTimeZoneIsReadAsUTC)
{
    // One zone is an unknown name, the other an offset that is out of range.
    for (const char *zone : {"Nowhere/Invalid", "UTC+99:99"}) {
        SCOPED_TRACE(zone);
        MCPProcess mcp(data.path(), config.path(), QStringLiteral("pl"), QString::fromUtf8(zone));
        const QString listed = toolText(mcp.callTool("list_meetings", {}));
        EXPECT_TRUE(listed.startsWith("- 2026-10-02 09:30 · Budżet kampanii"))
            << listed.toStdString();
        EXPECT_TRUE(listed.contains("\n- 2026-09-01 08:00 · Stand-up")) << listed.toStdString();
        const QString since = toolText(mcp.callTool("list_meetings", {{"since", "2026-10-01"}}));
        EXPECT_TRUE(since.contains("Budżet")) << since.toStdString();
        EXPECT_FALSE(since.contains("Stand-up")) << since.toStdString();
        // 19 characters are the dash, the date, the time and the spaces around them.
        EXPECT_EQ(toolText(mcp.callTool("list_notes", {{"since", "2026-10-03"}})).left(19),
                  "- 2026-10-03 12:00 ");
        EXPECT_EQ(mcp.close(), 0);
        // The fallback is not silent: the log mentions the time zone.
        EXPECT_TRUE(mcp.errors().contains("time zone")) << mcp.errors().toStdString();
    }
}

// The store and index on a disk of their own that then turns read-only, or
// fills up: the assistant reads them as before, and --check says why
// nothing can be written.
TEST_F(MCPEndToEndTest, AReadOnlyOrFullDiskIsStillRead)
{
    // 4 MiB, small enough to fill quickly.
    WriteFaults::SmallDisk disk(4 << 20);
    TestSupport::ScratchDir runtime;
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    // Copied while the disk can still be written to.
    for (const char *name : {"Velmora.store", "Search.sqlite"})
        ASSERT_TRUE(QFile::copy(data.file(name), disk.file(name))) << name;
    const QString budgetID = budget.id.toString(QUuid::WithoutBraces).toUpper();
    // Starts a new process each time, so opening the files is tested under the disk's current
    // condition and not just reading from files opened before.
    const auto expectRead = [&] {
        MCPProcess mcp(disk.path(), config.path());
        EXPECT_TRUE(toolText(mcp.callTool("list_meetings", {})).startsWith("- 2026-10-02 09:30"));
        EXPECT_EQ(toolText(mcp.callTool("search_meetings", {{"query", "reklamami"}})),
                  "- Budżet kampanii (2026-10-02 09:30) [1:05] Ania: Na reklamy wydamy sto zł. "
                  "· id: " +
                      budgetID);
        EXPECT_TRUE(toolText(mcp.callTool("list_notes", {})).contains("Kupić kawę"));
        EXPECT_EQ(mcp.close(), 0);
        EXPECT_FALSE(mcp.errors().contains("could not be opened")) << mcp.errors().toStdString();
    };
    const auto checkedState = [&] {
        QProcessEnvironment environment = ProcessRunner::appEnvironment(runtime.path());
        // Inserted after the common environment is built, so that these values take the place of
        // any it has.
        environment.insert("VELMORA_DATA_DIR", disk.path());
        environment.insert("XDG_CONFIG_HOME", config.path());
        const ProcessRunner::Result check =
            ProcessRunner::run(QStringLiteral(VELMORA_BINARY), {"--check"}, environment, 120000);
        EXPECT_TRUE(check.finished);
        const QJsonObject report = QJsonDocument::fromJson(check.out).object();
        // The report could be parsed and the check got as far as counting the history, which is
        // empty here.
        EXPECT_EQ(report["historyCount"].toInt(), 0);
        return report["store"]["state"].toString();
    };

    disk.setReadOnly(true);
    {
        SCOPED_TRACE("read-only");
        expectRead();
        EXPECT_EQ(checkedState(), "readOnly");
    }
    // Made writable first, since a read-only disk could not be filled.
    disk.setReadOnly(false);
    disk.fill(0);
    {
        SCOPED_TRACE("full");
        expectRead();
        EXPECT_EQ(checkedState(), "full");
    }
    disk.release();
}

// Does without the fixture: access is on, but the data directory is empty.
TEST(MCPWithoutStoreTest, EveryToolCallReportsTheMissingStore)
{
    TestSupport::ScratchDir data;
    TestSupport::ScratchDir config;
    UserDefaults::atPath(config.file(QStringLiteral("Velmora/com.velmora.app.json")))
        .set(QStringLiteral("meetings.mcp"), true);
    MCPProcess mcp(data.path(), config.path());
    const QJsonObject reply = mcp.callTool("list_notes", {});
    // The JSON-RPC code for an internal error. The failure is not in the arguments, so it is not
    // given as a tool result.
    EXPECT_EQ(reply["error"]["code"].toInt(), -32603);
    EXPECT_TRUE(
        reply["error"]["message"].toString().startsWith("Nie mogę odczytać spotkań Velmora."));
    // A bad "since" is reported even without a store.
    EXPECT_TRUE(toolError(mcp.callTool("list_notes", {{"since", "jutro"}})));
    EXPECT_EQ(mcp.close(), 0);
    // Asking must not create a store or an index as a side effect.
    EXPECT_TRUE(QDir(data.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// However long the query, its repeated words are searched once, and the
// request read after it is answered right after its answer.
TEST_F(MCPEndToEndTest, LongQueriesAnswerLikeTheirWordsAndServingGoesOn)
{
    MCPProcess mcp(data.path(), config.path());
    const QString budgetID = budget.id.toString(QUuid::WithoutBraces).toUpper();
    const QString expected =
        "- Budżet kampanii (2026-10-02 09:30) [1:05] Ania: Na reklamy wydamy sto zł. · id: " +
        budgetID;
    EXPECT_EQ(toolText(mcp.callTool("search_meetings", {{"query", "reklamy wydamy"}})), expected);
    for (const int bytes : {10'000, 100'000, 1'600'000}) {
        SCOPED_TRACE(bytes);
        // One round is 45 bytes with five words, but these are forms of just two words, in mixed
        // case and with punctuation. The result must therefore equal that of the short query
        // above.
        const QString words = QStringLiteral("Reklamy wydamy. reklamami WYDAMY, reklamy… ");
        // The extra round makes up for the division rounding down: 10000 / 45 is 222, and 223
        // rounds give 10035 bytes.
        const QString query = words.repeated(bytes / words.toUtf8().size() + 1);
        const QJsonObject request{
            {"jsonrpc", "2.0"},
            {"id", 7},
            {"method", "tools/call"},
            {"params", QJsonObject{{"name", "search_meetings"},
                                   {"arguments", QJsonObject{{"query", query}}}}}};
        mcp.send(QJsonDocument(request).toJson(QJsonDocument::Compact));
        // Sent before the first answer is read, so the ping is already on its way during the
        // search. The ids 7 and "after" then show that the order was kept.
        mcp.send(R"({"jsonrpc":"2.0","id":"after","method":"ping"})");
        // Two minutes instead of the usual ten seconds, as the longest query is 1.6 MB.
        const auto answer = mcp.reply(120000);
        ASSERT_TRUE(answer.has_value());
        const QJsonObject found = QJsonDocument::fromJson(*answer).object();
        EXPECT_EQ(found["id"].toInt(), 7);
        EXPECT_EQ(toolText(found), expected);
        const auto ping = mcp.reply(120000);
        ASSERT_TRUE(ping.has_value());
        EXPECT_EQ(QJsonDocument::fromJson(*ping).object()["id"].toString(), "after");
    }
    EXPECT_EQ(mcp.close(), 0);
}

// A query past the search's bounds is refused before any work, in the
// user's words, and the next request is answered as usual.
TEST_F(MCPEndToEndTest, AQueryPastItsBoundsIsRefusedAndServingGoesOn)
{
    MCPProcess mcp(data.path(), config.path());
    QString manyWords;
    // Runs from 0 to 1000 inclusive, which makes 1001 different words, one more than allowed.
    for (int n = 0; n <= 1000; ++n)
        manyWords += QStringLiteral("reklamy%1 ").arg(n);
    // The length case repeats a single word: 600000 times 8 characters is 4.8 million, over
    // 4194304, so the length alone refuses it. The list tools take a query too and keep to the
    // same bounds.
    const struct
    {
        const char *tool;
        QString query;
        const char *refusal;
    } cases[] = {
        {"search_meetings", QStringLiteral("reklamy ").repeated(600'000),
         "Zapytanie jest za długie: najwyżej 4194304 znaków. Podaj kilka słów."},
        {"list_meetings", QStringLiteral("reklamy ").repeated(600'000),
         "Zapytanie jest za długie: najwyżej 4194304 znaków. Podaj kilka słów."},
        {"search_meetings", manyWords,
         "Zapytanie ma za dużo różnych słów: najwyżej 1000. Podaj kilka słów."},
        {"list_notes", manyWords,
         "Zapytanie ma za dużo różnych słów: najwyżej 1000. Podaj kilka słów."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tool);
        const QJsonObject reply = mcp.callTool(c.tool, {{"query", c.query}});
        EXPECT_TRUE(toolError(reply));
        EXPECT_EQ(toolText(reply), QString::fromUtf8(c.refusal));
    }
    // The same word in a short query is found, so the refusals left nothing behind in the server.
    EXPECT_TRUE(toolText(mcp.callTool("search_meetings", {{"query", "reklamy"}})).contains("Ania"));
    EXPECT_EQ(mcp.close(), 0);
}

} // namespace
