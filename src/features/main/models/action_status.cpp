/*
 * Gives the sensor operation-status variant its text forms, a hash and its mapping to a
 * kind-and-phase stage. The field-less cases print a fixed "ActionStatus.name()" text generated by
 * a macro. The two cases with fields print through TextForm. toString and qHash dispatch with
 * std::visit. stageOf goes through `when`, which demands one handler per case at compile time, so
 * a case added to the variant breaks the build until it is mapped here.
 */
#include "features/main/models/action_status.h"

#include "features/common/utils/text_form.h"

namespace ActionStatusCase
{

// Defines each field-less case's toString as returning its literal. The macro is undefined right
// after its uses so the name does not spill into other code.
#define TAVRICK_EMPTY_STATUS_TEXT(Name, text)                                                                          \
    QString Name::toString() const                                                                                     \
    {                                                                                                                  \
        return QStringLiteral(text);                                                                                   \
    }
TAVRICK_EMPTY_STATUS_TEXT(Idle, "ActionStatus.idle()")
TAVRICK_EMPTY_STATUS_TEXT(QueuedSync, "ActionStatus.queuedSync()")
TAVRICK_EMPTY_STATUS_TEXT(QueuedErase, "ActionStatus.queuedErase()")
TAVRICK_EMPTY_STATUS_TEXT(QueuedUpdate, "ActionStatus.queuedUpdate()")
TAVRICK_EMPTY_STATUS_TEXT(InProgressErase, "ActionStatus.inProgressErase()")
TAVRICK_EMPTY_STATUS_TEXT(InProgressUpdate, "ActionStatus.inProgressUpdate()")
TAVRICK_EMPTY_STATUS_TEXT(SuccessErase, "ActionStatus.successErase()")
TAVRICK_EMPTY_STATUS_TEXT(SuccessUpdate, "ActionStatus.successUpdate()")
TAVRICK_EMPTY_STATUS_TEXT(FailureSync, "ActionStatus.failureSync()")
TAVRICK_EMPTY_STATUS_TEXT(FailureErase, "ActionStatus.failureErase()")
TAVRICK_EMPTY_STATUS_TEXT(FailureUpdate, "ActionStatus.failureUpdate()")
#undef TAVRICK_EMPTY_STATUS_TEXT

QString InProgressSync::toString() const
{
    // numExpectedBytes is optional, so the text can show a received count with no expected size.
    return TextForm::Builder(QStringLiteral("ActionStatus.inProgressSync"))
        .field("numReceivedBytes", numReceivedBytes)
        .field("numExpectedBytes", numExpectedBytes)
        .str();
}

QString SuccessSync::toString() const
{
    // Prints only whether data became available after the sync.
    return TextForm::Builder(QStringLiteral("ActionStatus.successSync"))
        .field("hasDataAvailable", hasDataAvailable)
        .str();
}

} // namespace ActionStatusCase

QString toString(const ActionStatus& status)
{
    // The generic lambda calls each alternative's own toString, so every case type must define
    // one.
    return std::visit([](const auto& value) { return value.toString(); }, status);
}

size_t ActionStatusCase::qHash(const ActionStatus& status, size_t seed)
{
    // Mixing in the variant index keeps the field-less cases apart: each of them hashes to `kind`,
    // which differs by index.
    const size_t kind = qHashMulti(seed, QLatin1StringView("ActionStatus"), status.index());
    return std::visit(Overloaded{
                          [&](const InProgressSync& value) {
                              // The presence flag is hashed next to value_or(0), so an absent
                              // expected size and an expected size of 0 contribute differently.
                              return qHashMulti(kind, value.numReceivedBytes, value.numExpectedBytes.has_value(),
                                                value.numExpectedBytes.value_or(0));
                          },
                          [&](const SuccessSync& value) { return qHashMulti(kind, value.hasDataAvailable); },
                          [&](const auto&) { return kind; },
                      },
                      status);
}

ActionStage stageOf(const ActionStatus& status)
{
    using namespace ActionStatusCase;
    using K = ActionKind;
    using P = ActionPhase;
    // Each case maps to exactly one stage, and Idle is the only case whose kind is none. Both the
    // handler count and exhaustiveness are checked by `when`.
    return when(
        status,
        [](const Idle&) {
            return ActionStage{K::none, P::idle};
        },
        [](const QueuedSync&) {
            return ActionStage{K::sync, P::queued};
        },
        [](const QueuedErase&) {
            return ActionStage{K::erase, P::queued};
        },
        [](const QueuedUpdate&) {
            return ActionStage{K::update, P::queued};
        },
        [](const InProgressSync&) {
            return ActionStage{K::sync, P::running};
        },
        [](const InProgressErase&) {
            return ActionStage{K::erase, P::running};
        },
        [](const InProgressUpdate&) {
            return ActionStage{K::update, P::running};
        },
        [](const SuccessSync&) {
            return ActionStage{K::sync, P::succeeded};
        },
        [](const SuccessErase&) {
            return ActionStage{K::erase, P::succeeded};
        },
        [](const SuccessUpdate&) {
            return ActionStage{K::update, P::succeeded};
        },
        [](const FailureSync&) {
            return ActionStage{K::sync, P::failed};
        },
        [](const FailureErase&) {
            return ActionStage{K::erase, P::failed};
        },
        [](const FailureUpdate&) {
            return ActionStage{K::update, P::failed};
        });
}
