/*
 * Checks that StartUpFailure::from turns a captured exception into a fixed title, a message
 * telling the user what to do, and details holding the exception's own text. A KeychainError gets
 * keychain advice, any other std::exception a generic message, and a thrown non-exception value
 * the details "Unknown error".
 */
#include "start/start_up_failure.h"

#include "features/common/data/local/keychain.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(StartUpFailure, TellsTheUserWhatToDoAndKeepsTheErrorAsDetails)
{
    struct Case {
        const char* name;
        std::exception_ptr error;
        const char* messagePart;
        const char* details;
    };
    const Case cases[] = {
        {"keychain unreachable",
         std::make_exception_ptr(KeychainError("Keychain read of key.encryption.store.key failed: no D-Bus")),
         "A Secret Service provider such as GNOME Keyring or KWallet must be running and unlocked",
         "Keychain read of key.encryption.store.key failed: no D-Bus"},
        {"other error", std::make_exception_ptr(std::runtime_error("Cannot create the directory")),
         "could not start because of an unexpected error", "Cannot create the directory"},
        {"not a standard exception", std::make_exception_ptr(42), "could not start because of an unexpected error",
         "Unknown error"},
    };
    for (const Case& c : cases) {
        // Labels any failing expectation with the case name, since all three cases run the same
        // assertions.
        SCOPED_TRACE(c.name);
        const StartUpFailure failure = StartUpFailure::from(c.error);
        EXPECT_EQ(failure.title, "Tavrick Sync could not start");
        EXPECT_TRUE(failure.message.contains(QString::fromUtf8(c.messagePart))) << failure.message.toStdString();
        EXPECT_EQ(failure.details, c.details);
    }
}
