#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <string>

// Gives every test of a program the state the program started with, whatever ran before it:
// after each test the throwaway data, config and cache directories are emptied, the environment
// is set back, and the test thread has no USB access layer registered.
class TestIsolation final : public ::testing::EmptyTestEventListener
{
public:
    // `homeDir` holds the program's throwaway directories; the environment is taken as it is now.
    explicit TestIsolation(QString homeDir);

    void OnTestEnd(const ::testing::TestInfo& test) override;

private:
    static std::map<std::string, std::string> currentEnvironment();
    void restoreEnvironment() const;
    void emptyHome() const;

    QString homeDir_;
    std::map<std::string, std::string> environment_;
};
