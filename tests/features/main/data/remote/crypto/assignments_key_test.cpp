/*
 * Pins how AssignmentsKey derives a user's key. The key text joins the email, a separator and the
 * user id, then pads it with the pad character or cuts it to 32 characters. The Fernet key is 32
 * bytes, compared against values given in the table. A further test shows that an email of 31
 * characters or more pushes the user id out of the key entirely.
 */
#include "features/main/data/remote/assignments_key.h"

#include "start/build_settings.h"

#include <gtest/gtest.h>

namespace
{

struct KeyCase {
    const char* name;
    QString emailAddress;
    QString userId;
    QString keyText;
    QByteArray fernetKey; // independently computed
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class AssignmentsKeyTable : public testing::TestWithParam<KeyCase>
{
};

} // namespace

TEST(AssignmentsKey, UsesTheReleasedSeparatorAndPad)
{
    // These two characters are part of every user's key: changing them loses every cloud list.
    EXPECT_EQ(BuildSettings::assignmentsKeySeparator(), QChar(u'|'));
    EXPECT_EQ(BuildSettings::assignmentsKeyPad(), QChar(u'~'));
}

TEST_P(AssignmentsKeyTable, BuildsKeyTextAndFernetKey)
{
    const KeyCase& c = GetParam();
    EXPECT_EQ(AssignmentsKey::keyText(c.emailAddress, c.userId), c.keyText);
    EXPECT_EQ(AssignmentsKey::fernetKey(c.emailAddress, c.userId), c.fernetKey);
    // The size holds for every case, whether the text was padded or cut.
    EXPECT_EQ(AssignmentsKey::fernetKey(c.emailAddress, c.userId).size(), 32);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AssignmentsKeyTable,
    testing::Values(KeyCase{"PaddedOnTheRight", QStringLiteral("a@b.c"), QStringLiteral("u1"),
                            QStringLiteral("a@b.c|u1~~~~~~~~~~~~~~~~~~~~~~~~"), "YUBiLmN8dTF-fn5-fn5-fn5-fn5-fn5-"},
                    KeyCase{"CutAt32", QStringLiteral("ada.lovelace@example.com"), QStringLiteral("user-1234567890"),
                            QStringLiteral("ada.lovelace@example.com|user-12"), "YWRhLmxvdmVsYWNlQGV4YW1wbGUuY29t"},
                    KeyCase{"ExactlyThirtyTwoIsKept", QStringLiteral("abcdefghij@example.org"),
                            QStringLiteral("123456789"), QStringLiteral("abcdefghij@example.org|123456789"),
                            "YWJjZGVmZ2hpakBleGFtcGxlLm9yZ3wx"},
                    KeyCase{"NonAsciiCountsCharactersNotBytes", QStringLiteral(u"jos\u00e9@example.org"),
                            QStringLiteral("42"), QStringLiteral(u"jos\u00e9@example.org|42~~~~~~~~~~~~~"),
                            "am9zw6lAZXhhbXBsZS5vcmd8NDJ-fn5-"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AssignmentsKey, LongEmailMakesTheKeyIndependentOfTheUserId)
{
    const QString longEmail = QStringLiteral("a.very.long.mailbox.name@example.com"); // 36 characters
    // 31 characters plus the separator make 32, so no character of the id fits.
    const QString email31 = QStringLiteral("abcdefghijklmnopq@example.co.uk");        // 31: only the separator fits
    ASSERT_EQ(email31.size(), 31);
    for (const QString& email : {longEmail, email31}) {
        SCOPED_TRACE(email.toStdString());
        EXPECT_EQ(AssignmentsKey::keyText(email, QStringLiteral("one")),
                  AssignmentsKey::keyText(email, QStringLiteral("two")));
        EXPECT_EQ(AssignmentsKey::fernetKey(email, QStringLiteral("one")),
                  AssignmentsKey::fernetKey(email, QStringLiteral("two")));
    }
    // A 36-character email is cut to its first 32 characters, so even the separator is dropped.
    EXPECT_EQ(AssignmentsKey::keyText(longEmail, QStringLiteral("x")), longEmail.first(32));
    // One character shorter and the id counts again.
    const QString email30 = email31.sliced(1);
    EXPECT_NE(AssignmentsKey::keyText(email30, QStringLiteral("one")),
              AssignmentsKey::keyText(email30, QStringLiteral("two")));
}
