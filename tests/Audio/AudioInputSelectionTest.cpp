/*
 * Pins how an audio input choice is stored as JSON and read back. toJson() and the strict
 * fromJson() are checked as inverses; fromJson() throws on a bad form, while fromStoredData()
 * takes the same bytes and falls back to the system default. The last test fixes equality, on
 * which the round trip relies, and the hash that goes with it.
 */
#include "Audio/AudioInputSelection.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

TEST(AudioInputSelectionTest, WritesTheStoredForms)
{
    // The text is parsed before comparing, so key order and spacing are free to change.
    EXPECT_EQ(QJsonDocument::fromJson(AudioInputSelection::systemDefault().toJson()).object(),
              (QJsonObject{{"systemDefault", QJsonObject{}}}));
    const QJsonObject device =
        QJsonDocument::fromJson(AudioInputSelection::device("usb-1", "Model X").toJson()).object();
    EXPECT_EQ(device,
              (QJsonObject{{"device", QJsonObject{{"uid", "usb-1"}, {"modelUID", "Model X"}}}}));
    EXPECT_FALSE(AudioInputSelection::systemDefault().toJson().contains('\n'));
}

TEST(AudioInputSelectionTest, RoundTripsEveryChoice)
{
    const AudioInputSelection choices[] = {
        AudioInputSelection::systemDefault(),
        AudioInputSelection::device("alsa_input.usb-mic", "USB Mic"),
        AudioInputSelection::device("alsa_input.pci", ""),
        AudioInputSelection::device("", ""),
        AudioInputSelection::device("zażółć \"quoted\"", "ünïcode"),
    };
    for (const auto &choice : choices)
        EXPECT_EQ(AudioInputSelection::fromJson(choice.toJson()), choice) << choice.toJson().data();
}

TEST(AudioInputSelectionTest, DecodesDeviceMembers)
{
    // Only the two known keys are counted: "other" beside "device" is let through here, whereas
    // {"other":{}} in the next test counts as zero keys and is refused.
    const auto choice = AudioInputSelection::fromJson(
        R"({"device":{"uid":"u1","modelUID":"m1","extra":3},"other":true})");
    // Stops here on null, as the lines below dereference the result.
    ASSERT_NE(choice.chosenDevice(), nullptr);
    EXPECT_EQ(choice.chosenDevice()->uid, "u1");
    EXPECT_EQ(choice.chosenDevice()->modelUID, "m1");
    EXPECT_TRUE(
        AudioInputSelection::fromJson(R"({"systemDefault":{"ignored":1}})").isSystemDefault());
}

TEST(AudioInputSelectionTest, RefusesMalformedForms)
{
    struct Case
    {
        const char *json;
        const char *description; // null: any description
    };
    const Case cases[] = {
        {R"({"systemDefault":{},"device":{"uid":"a","modelUID":"b"}})",
         "Invalid number of keys found, expected one."},
        {R"({})", "Invalid number of keys found, expected one."},
        {R"({"other":{}})", "Invalid number of keys found, expected one."},
        {R"({"device":{"uid":"a"}})", nullptr},
        {R"({"device":{"uid":"a","modelUID":7}})", nullptr},
        {R"({"device":"a"})", nullptr},
        {R"({"systemDefault":true})", nullptr},
        {R"([])", nullptr},
        {"not json", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        try {
            // An exception of another type escapes the catch and fails the test too.
            AudioInputSelection::fromJson(c.json);
            ADD_FAILURE() << "decoded";
        } catch (const AudioInputSelectionDecodingError &e) {
            if (c.description) {
                EXPECT_STREQ(e.what(), c.description);
            }
        }
        // The same bytes through the lenient path must neither throw nor yield a device.
        EXPECT_TRUE(AudioInputSelection::fromStoredData(c.json).isSystemDefault());
    }
    EXPECT_TRUE(AudioInputSelection::fromStoredData({}).isSystemDefault());
}

TEST(AudioInputSelectionTest, EqualityAndHashCoverCaseAndTexts)
{
    const auto a = AudioInputSelection::device("u", "m");
    EXPECT_EQ(a, AudioInputSelection::device("u", "m"));
    // Equal values must hash alike for QHash and QSet; different hashes for different values are
    // not demanded, since collisions are allowed.
    EXPECT_EQ(qHash(a), qHash(AudioInputSelection::device("u", "m")));
    EXPECT_NE(a, AudioInputSelection::device("u", ""));
    EXPECT_NE(a, AudioInputSelection::device("", "m"));
    EXPECT_NE(AudioInputSelection::device("", ""), AudioInputSelection::systemDefault());
}

} // namespace
