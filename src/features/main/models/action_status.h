#pragma once

#include "features/common/utils/overloaded.h"

#include <QHashFunctions>
#include <QString>

#include <optional>
#include <variant>

// The cases of a sensor's operation state. Cases without fields are always equal to each other.
namespace ActionStatusCase
{

#define TAVRICK_EMPTY_STATUS(Name)                                                                                     \
    struct Name {                                                                                                      \
        bool operator==(const Name&) const = default;                                                                  \
        QString toString() const;                                                                                      \
    };
TAVRICK_EMPTY_STATUS(Idle)
TAVRICK_EMPTY_STATUS(QueuedSync)
TAVRICK_EMPTY_STATUS(QueuedErase)
TAVRICK_EMPTY_STATUS(QueuedUpdate)
TAVRICK_EMPTY_STATUS(InProgressErase)
TAVRICK_EMPTY_STATUS(InProgressUpdate)
TAVRICK_EMPTY_STATUS(SuccessErase)
TAVRICK_EMPTY_STATUS(SuccessUpdate)
TAVRICK_EMPTY_STATUS(FailureSync)
TAVRICK_EMPTY_STATUS(FailureErase)
TAVRICK_EMPTY_STATUS(FailureUpdate)
#undef TAVRICK_EMPTY_STATUS

struct InProgressSync {
    qint64 numReceivedBytes = 0;
    std::optional<qint64> numExpectedBytes;
    bool operator==(const InProgressSync&) const = default;
    QString toString() const;
};

struct SuccessSync {
    bool hasDataAvailable = false;
    bool operator==(const SuccessSync&) const = default;
    QString toString() const;
};

} // namespace ActionStatusCase

// A sensor's operation state: one of thirteen cases. Only the sensors tab sets it.
using ActionStatus =
    std::variant<ActionStatusCase::Idle, ActionStatusCase::QueuedSync, ActionStatusCase::QueuedErase,
                 ActionStatusCase::QueuedUpdate, ActionStatusCase::InProgressSync, ActionStatusCase::InProgressErase,
                 ActionStatusCase::InProgressUpdate, ActionStatusCase::SuccessSync, ActionStatusCase::SuccessErase,
                 ActionStatusCase::SuccessUpdate, ActionStatusCase::FailureSync, ActionStatusCase::FailureErase,
                 ActionStatusCase::FailureUpdate>;

// "ActionStatus.idle()", "ActionStatus.inProgressSync(numReceivedBytes: 10, numExpectedBytes: 100)", ...
QString toString(const ActionStatus& status);
namespace ActionStatusCase
{
// In the cases' namespace so that argument-dependent lookup (QHash, qHashMulti) finds it.
size_t qHash(const ActionStatus& status, size_t seed = 0);
} // namespace ActionStatusCase

// What a status says of its sensor's action, whatever the case: which action and how far it got.
enum class ActionKind { none, sync, erase, update };
enum class ActionPhase { idle, queued, running, succeeded, failed };
struct ActionStage {
    ActionKind kind = ActionKind::none;
    ActionPhase phase = ActionPhase::idle;
    bool operator==(const ActionStage&) const = default;
};
// The one mapping of the cases to stages; a new case does not compile until it is mapped here.
ActionStage stageOf(const ActionStatus& status);

// Exhaustive per-case handling: exactly one handler per case, or it does not compile.
template <typename... Handlers> decltype(auto) when(const ActionStatus& status, Handlers&&... handlers)
{
    static_assert(sizeof...(Handlers) == std::variant_size_v<ActionStatus>, "one handler per case");
    return std::visit(Overloaded{std::forward<Handlers>(handlers)...}, status);
}
