#include "tokens.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "text.h"

namespace {

// One next_token call. A row whose line is NULL continues on the line of the
// row above, from the position that row left.
struct TokenCase {
    const char* line;
    std::uint32_t limit;
    const char* token;
    std::int32_t position_out;
    int result;
};

const TokenCase TOKEN_CASES[] = {
    { "AREA ECHO1\n", 30, "AREA", 5, 1 },
    { NULL, 100, "ECHO1", 10, 1 },
    { NULL, 100, "", 10, 0 },
    { "\t  AREA\t\tX  \n", 30, "AREA", 8, 1 },
    { NULL, 100, "X", 11, 1 },
    { NULL, 100, "", 12, 0 },
    { "DESCRIPTION \"Local chat area\"\n", 30, "DESCRIPTION", 12, 1 },
    { NULL, 100, "Local chat area", 29, 1 },
    { NULL, 100, "", 29, 0 },
    { "\"\"  X\n", 100, "", 2, 1 },
    { NULL, 100, "X", 5, 1 },
    { "\"say \\\"hi\\\"\"\n", 100, "say \"hi\"", 12, 1 },
    { "D:\\Mail\\Chat\n", 100, "D:MailChat", 12, 1 },
    { "D:\\\\Mail\\\\Chat\n", 100, "D:\\Mail\\Chat", 14, 1 },
    { "D:\\Mail\\\n", 100, "D:Mail\\", 8, 1 },
    { "D:\\Mail\\", 100, "D:Mail\\", 8, 1 },
    { "a\\ b\n", 100, "a b", 4, 1 },
    { "a\\nb\n", 100, "anb", 4, 1 },
    { "ab\"cd ef\n", 100, "ab\"cd", 6, 1 },
    { "\"abc\"def\n", 100, "abc", 5, 1 },
    { NULL, 100, "def", 8, 1 },
    { "\"abc def\n", 100, "abc def", 8, 1 },
    { "ABCDEFGHIJ\n", 4, "ABC", 3, 1 },
    { NULL, 4, "DEF", 6, 1 },
    { NULL, 4, "GHI", 9, 1 },
    { NULL, 4, "J", 10, 1 },
    { NULL, 4, "", 10, 0 },
    { "\"ABC DEF\"\n", 4, "ABC", 5, 1 },
    { NULL, 4, "DEF", 9, 1 },
    // An escape counts once against the limit, and is never split from its byte.
    { "\\\\\\\\\\\\\n", 3, "\\\\", 4, 1 },
    { NULL, 3, "\\", 6, 1 },
    // The limit falls on an escape, and inside a run after one.
    { "ab\\cd\n", 3, "ab", 2, 1 },
    { NULL, 3, "cd", 5, 1 },
    { "a\\\"bcdef\n", 4, "a\"b", 4, 1 },
    { NULL, 4, "cde", 7, 1 },
    { "X\r\n", 100, "X\r", 2, 1 },
    { "\n", 100, "", 0, 0 },
    { "   \n", 100, "", 3, 0 },
    { "", 100, "", 0, 0 },
    // Bytes from 0x80 up, form feed and CR are ordinary text.
    { "\xE4\xF6\x0C\r x\n", 100, "\xE4\xF6\x0C\r", 5, 1 },
    { NULL, 0, NULL, 0, 0 }  // end of table
};

TEST(NextToken, FollowsTheTable)
{
    const char* line = NULL;
    std::int32_t position = 0;
    int row = 0;
    for (const TokenCase* c = TOKEN_CASES; c->token != NULL; ++c, ++row) {
        if (c->line != NULL) {
            line = c->line;
            position = 0;
        }
        SCOPED_TRACE(testing::Message() << "row " << row << ": " << line);
        char token[100];
        std::memset(token, 'Z', sizeof token);
        EXPECT_EQ(c->result, next_token(token, line, c->limit, &position));
        EXPECT_STREQ(c->token, token);
        EXPECT_EQ(c->position_out, position);
    }
}

// Tokens of short lengths and of every length around the tools' field limit
// of 100, plain and quoted: all of a token up to 99 bytes is taken, and the
// position stands behind the blank or quote that ended it; a longer one is
// cut at 99 bytes and its rest is the next token.
TEST(NextToken, EveryLengthUpToAndPastTheLimit)
{
    const std::size_t LENGTHS[] = { 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 98, 99, 100, 0 };
    constexpr std::uint32_t LIMIT = 100;
    for (const std::size_t* n = LENGTHS; *n != 0; ++n) {
        for (bool quoted : { false, true }) {
            SCOPED_TRACE(testing::Message() << *n << (quoted ? " bytes, quoted" : " bytes"));
            std::string text;
            for (std::size_t i = 0; i < *n; ++i)
                text += static_cast<char>('a' + i % 26);
            const std::string open = quoted ? "\"" : "";
            const std::string line = open + text + open + " next\n";
            char token[LIMIT];
            std::int32_t position = 0;
            std::size_t length = 0;
            ASSERT_EQ(1, next_token_sized(token, line.c_str(), LIMIT, &position, &length));
            const std::size_t kept = *n < LIMIT ? *n : LIMIT - 1;
            EXPECT_EQ(text.substr(0, kept), token);
            EXPECT_EQ(kept, length);
            if (*n < LIMIT) {
                EXPECT_EQ(static_cast<std::int32_t>(open.size() * 2 + *n + (quoted ? 0 : 1)), position);
            } else {
                EXPECT_EQ(static_cast<std::int32_t>(open.size() + kept), position);
                // The rest is a plain token, the closing quote its text.
                ASSERT_EQ(1, next_token(token, line.c_str(), LIMIT, &position));
                EXPECT_EQ(text.substr(kept) + open, token);
            }
            ASSERT_EQ(1, next_token(token, line.c_str(), LIMIT, &position));
            EXPECT_STREQ("next", token);
        }
    }
}

TEST(NextToken, NeverWritesPastTheLimit)
{
    const char* line = "\"0123456789\" 0123456789 \\a\\b\\c\\d\n";
    for (std::uint32_t limit = 1; limit <= 12; ++limit) {
        SCOPED_TRACE(limit);
        char token[16];
        std::memset(token, 'Z', sizeof token);
        std::int32_t position = 0;
        std::int32_t before = 0;
        int calls = 0;
        while (next_token(token, line, limit, &position) != 0 && calls < 64) {
            ASSERT_LT(std::strlen(token), limit);
            ASSERT_GE(position, before);
            before = position;
            ++calls;
        }
        // Bytes behind the limit are never touched.
        for (std::uint32_t i = limit; i < sizeof token; ++i)
            ASSERT_EQ('Z', token[i]);
        EXPECT_LE(position, static_cast<std::int32_t>(std::strlen(line) - 1));
    }
}

TEST(NextToken, LimitOfZeroStoresNothing)
{
    char token[4] = { 'Z', 'Z', 'Z', 'Z' };
    std::int32_t position = 0;
    EXPECT_EQ(0, next_token(token, "AREA\n", 0, &position));
    EXPECT_EQ('Z', token[0]);
    EXPECT_EQ(0, position);
}

// match_keyword stands for next_token and a comparison without case: each
// row is checked against what those two give, and the position after a match
// against next_token's.
TEST(MatchKeyword, AsNextTokenAndComparing)
{
    static constexpr const char* words[] = { "AREA", "EXPORT", "GROUP", NULL };
    static constexpr Keywords keywords = make_keywords(words);
    struct KeywordCase { const char* line; std::uint32_t limit; int index; };
    const KeywordCase cases[] = {
        { "AREA X\n", 30, 0 }, { " \tarea\tX\n", 30, 0 }, { "Group A\n", 30, 2 },
        { "EXPORT\n", 30, 1 }, { "EXPORT", 30, 1 }, { "EXPORT\r\n", 30, -1 },
        { "AREAS X\n", 30, -1 }, { "ARE X\n", 30, -1 }, { "AREA\"X\n", 30, -1 },
        { "; AREA\n", 30, -1 }, { "DESCRIPTION x\n", 30, -1 }, { "\xC1REA\n", 30, -1 },
        { "\n", 30, -1 }, { "  \t\n", 30, -1 }, { "", 30, -1 },
        // Quotes and escapes make the keyword what next_token stores.
        { "\"AREA\" X\n", 30, 0 }, { "\"AREA X\"\n", 30, -1 }, { "AR\\EA X\n", 30, 0 },
        { "\\AREA\n", 30, 0 }, { "\"\" AREA\n", 30, -1 }, { "AREA\\ X\n", 30, -1 },
        // The limit cuts the keyword, and the position steps over a quote.
        { "AREAS X\n", 5, 0 }, { "AREA\"X\n", 5, 0 }, { "EXPORT\n", 5, -1 },
        { "\"AREAS\"\n", 5, 0 }, { "AR\\EAS\n", 5, 0 },
        // Longer than the keyword buffer of the quoted path: never a word.
        { "\"AREAAREAAREAAREAAREAAREAAREAAREAAREAAREAAREAAREAAREAAREAAREAAREAAREA\"\n", 200, -1 },
        { NULL, 0, 0 }
    };
    for (const KeywordCase* c = cases; c->line != NULL; ++c) {
        SCOPED_TRACE(testing::Message() << c->line << " limit " << c->limit);
        char keyword[200];
        std::int32_t token_position = 0;
        next_token(keyword, c->line, c->limit, &token_position);
        int compared = -1;
        for (int i = 0; words[i] != NULL && compared < 0; ++i) {
            if (text_equal_nocase(keyword, words[i]))
                compared = i;
        }
        ASSERT_EQ(c->index, compared) << "the row disagrees with next_token";

        std::int32_t position = 0;
        EXPECT_EQ(c->index, match_keyword(c->line, &keywords, c->limit, &position));
        EXPECT_EQ(c->index >= 0 ? token_position : 0, position);
    }
}

// What the tokenizer notices of the first token of a line, taken with a
// limit: the limit cut it (a byte of it follows the last stored), or a
// backslash it stored a byte for escaped an ordinary byte. What was noticed
// before is kept.
TEST(NextTokenNoted, TellsACutAndAnOddEscape)
{
    struct NoteCase {
        const char* line;
        std::uint32_t limit;
        std::uint8_t notes;
    };
    constexpr std::uint8_t CUT = TOKEN_CUT;
    constexpr std::uint8_t ODD = TOKEN_ODD_ESCAPE;
    const NoteCase cases[] = {
        { "abc\n", 4, 0 },              // exactly the room, then the LF
        { "abc def", 4, 0 },             // then a blank
        { "abc", 4, 0 },                 // then the end
        { "abcd\n", 4, CUT },
        { "\"abc\" x", 4, 0 },          // a quoted token ends at its quote
        { "\"ab c\"", 4, CUT },          // and holds its blanks
        { "abc\\d", 4, CUT },           // a backslash past the room is more of the token
        { "abc\\\n", 4, CUT },          // even one that stands for itself
        { "ab\\d", 4, ODD },            // the escape stored, then the end
        { "a\\bcdef", 4, ODD | CUT },
        { "C:\\FIDO\\ECHO", 100, ODD },
        { "\"C:\\FIDO\\ECHO\"", 100, ODD },
        { "C:\\\\FIDO", 100, 0 },        // the escapes a configuration means
        { "a\\\"b", 100, 0 },
        { "a\\ b", 100, 0 },
        { "a\\\tb", 100, 0 },
        { "path\\\n", 100, 0 },         // a backslash before the LF stands for itself
        { "path\\", 100, 0 },            // and one at the end
        { "   \n", 1, 0 },
        { "x", 1, CUT },
        { NULL, 0, 0 }
    };
    for (const NoteCase* c = cases; c->line != NULL; ++c) {
        SCOPED_TRACE(testing::Message() << c->line << " limit " << c->limit);
        char token[100];
        std::int32_t position = 0;
        TokenTaken taken = { 0, 0x80 };
        next_token_noted(token, c->line, c->limit, &position, &taken);
        EXPECT_EQ(0x80 | c->notes, taken.notes);
    }
}

// Every byte of a keyword counts where it stands, and only the other case of
// its letter folds onto it: each byte value at each position of each word
// gives what next_token and a comparison give. A compare that skips a byte or
// folds too widely (clearing bit 7 with bit 5 folds 0xC1 onto 'A') fails here.
TEST(MatchKeyword, EveryByteAtEveryPosition)
{
    static constexpr const char* words[] = { "K", "KEY", "AREA", "GROUP", "ECHOMAIL", "DESCRIPTION", NULL };
    static constexpr Keywords keywords = make_keywords(words);
    for (int w = 0; words[w] != NULL; ++w) {
        const std::size_t length = std::strlen(words[w]);
        for (std::size_t i = 0; i < length; ++i) {
            for (int byte = 0; byte < 256; ++byte) {
                char line[40];
                std::snprintf(line, sizeof line, "%s x\n", words[w]);
                line[i] = static_cast<char>(byte);
                SCOPED_TRACE(testing::Message() << words[w] << " byte " << byte << " at " << i);

                char token[100];
                std::int32_t token_position = 0;
                next_token(token, line, sizeof token, &token_position);
                int compared = -1;
                for (int k = 0; words[k] != NULL && compared < 0; ++k) {
                    if (text_equal_nocase(token, words[k]))
                        compared = k;
                }
                std::int32_t position = 0;
                ASSERT_EQ(compared, match_keyword(line, &keywords, sizeof token, &position));
                ASSERT_EQ(compared >= 0 ? token_position : 0, position);
            }
        }
    }
}

TEST(CharInSet, FoldsAsciiLettersOnly)
{
    struct SetCase { std::uint8_t c; const char* set; int result; };
    const SetCase cases[] = {
        { 'a', "AB", 1 }, { 'A', "AB", 1 }, { 'b', "AB", 1 }, { 'B', "ab", 1 },
        { 'Z', "AB", 0 }, { 'A', "", 0 }, { 0, "AB", 0 }, { 0, "", 0 },
        { '1', "123", 1 }, { '!', "A!", 1 },
        // Only ASCII letters fold: 0xE4 and 0xC4 stay distinct.
        { 0xE4, "\xC4", 0 }, { 0xE4, "\xE4", 1 },
        { 0, NULL, 0 }
    };
    for (const SetCase* c = cases; c->set != NULL; ++c) {
        SCOPED_TRACE(testing::Message() << int(c->c) << " in \"" << c->set << "\"");
        EXPECT_EQ(c->result, char_in_set(c->c, c->set));
    }
}

}  // namespace
