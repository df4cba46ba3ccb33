/*
 * Checks how parseInvocation sorts a command's words into arguments, files and options, using one
 * spec with two arguments, an option that takes a value and a flag. The result is a variant: the
 * first test reads its Invocation, the second expects a ParseError or a HelpRequest. A storage
 * folder leaves by a separate pointer, which may be null.
 */
#include "cli/ArgumentParser.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace cli;

namespace {

CommandSpec sampleSpec()
{
    CommandSpec s;
    s.name = "apply";
    s.arguments = {"MODE", "PLIST"};
    s.options = {{"offset", "SPEC", "shift"}, {"file-dates-only", "", "flag"}};
    return s;
}

} // namespace

TEST(Arguments, OptionsArgumentsAndFiles)
{
    std::optional<QString> storage;
    const auto parsed = parseInvocation(
        sampleSpec(), {"exif", "--offset", "-1,0,0,0,0,0", "t.plist", "--file-dates-only", "a.jpg", "--storage=/s", "--", "--odd.jpg", "-"},
        &storage);
    // std::get throws on the wrong alternative, so the test stops here if parsing failed.
    ASSERT_TRUE(std::holds_alternative<Invocation>(parsed));
    const Invocation &inv = std::get<Invocation>(parsed);
    // The first two plain words fill MODE and PLIST, even with an option between them; later plain
    // words are files.
    EXPECT_EQ(inv.arguments, (QStringList{"exif", "t.plist"}));
    EXPECT_EQ(inv.files, (QStringList{"a.jpg", "--odd.jpg", "-"}));
    EXPECT_EQ(inv.value("offset"), "-1,0,0,0,0,0"); // a value may start with a dash
    EXPECT_TRUE(inv.has("file-dates-only"));
    // "--storage" is not in the spec, so it is delivered through the pointer and not listed with
    // the command's own options.
    EXPECT_FALSE(inv.has("storage"));
    EXPECT_EQ(storage, QString("/s"));

    const auto again = parseInvocation(sampleSpec(), {"exif", "p", "--offset=1", "--offset", "2", "f"}, nullptr);
    EXPECT_EQ(std::get<Invocation>(again).value("offset"), "2"); // the last one counts
}

TEST(Arguments, UsageErrors)
{
    const QList<QStringList> bad = {
        {"exif", "p"},                        // no FILE
        {"exif"},                             // no PLIST
        {"exif", "p", "--nope", "f"},         // unknown option
        {"exif", "p", "f", "--offset"},       // value missing
        {"exif", "p", "--file-dates-only=1", "f"},
        {"exif", "p", "-x", "f"},
        {"--", "exif", "p", "f"},             // arguments stand before "--"
    };
    for (const QStringList &words : bad) {
        SCOPED_TRACE(words.join(' ').toStdString());
        const auto parsed = parseInvocation(sampleSpec(), words, nullptr);
        ASSERT_TRUE(std::holds_alternative<ParseError>(parsed));
        EXPECT_FALSE(std::get<ParseError>(parsed).message.isEmpty());
    }
    // Help is answered although MODE, PLIST and FILE are all absent.
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(parseInvocation(sampleSpec(), {"--help"}, nullptr)));
}
