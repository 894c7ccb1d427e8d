#pragma once

#include "services/generic/url_opener.h"

#include <QStringList>

// Records every address it is asked to open and answers with `answer`.
struct RecordingUrlOpener final : UrlOpener {
    bool open(const QUrl& url) override
    {
        opened << url.toString();
        return answer;
    }
    QStringList opened;
    bool answer = true;
};
