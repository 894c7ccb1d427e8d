#pragma once

#include "services/generic/url_opener.h"

#include <QStringList>

// Records every address handed to the system, as text, and answers with `answer`.
struct RecordingUrlOpener final : UrlOpener {
    bool open(const QUrl& url) override
    {
        opened << url.toString();
        return answer;
    }
    QStringList opened;
    bool answer = true;
};
