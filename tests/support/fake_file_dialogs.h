#pragma once

#include "services/generic/file_dialogs.h"

#include <QList>

#include <functional>
#include <optional>

// File dialogs answered by the test: the next answer of each kind (cancel when unset); every
// request is recorded. An answer function may throw to play a failing dialog.
class FakeFileDialogs final : public FileDialogs
{
public:
    struct OpenRequest {
        OpenFilter filter;
        QString extension;
        bool operator==(const OpenRequest&) const = default;
    };

    QCoro::Task<std::optional<ChosenFile>> openFile(OpenFilter filter, QString extension) override
    {
        openRequests.append({filter, extension});
        co_return openAnswer ? openAnswer() : std::nullopt;
    }
    QCoro::Task<std::optional<QString>> saveFileName(QString suggestedName) override
    {
        saveRequests.append(suggestedName);
        // A copy: QCoro moves from whatever co_return names, which would empty the member.
        const std::optional<QString> answer = saveAnswer;
        co_return answer;
    }

    std::function<std::optional<ChosenFile>()> openAnswer;
    std::optional<QString> saveAnswer;
    QList<OpenRequest> openRequests;
    QStringList saveRequests;
};
