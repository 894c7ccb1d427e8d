/*
 * Gives the three refresh states a readable form for logs and tests, and a hash that agrees with
 * their defaulted equality operators.
 */
#include "app/refresh_state.h"

#include "features/common/utils/overloaded.h"
#include "features/common/utils/text_form.h"

#include <QHashFunctions>

QString toString(const RefreshState& state)
{
    return std::visit(Overloaded{
                          [](const RefreshStates::InProgress&) { return QStringLiteral("RefreshState.inProgress()"); },
                          [](const RefreshStates::Success&) { return QStringLiteral("RefreshState.success()"); },
                          [](const RefreshStates::Error& error) {
                              return TextForm::Builder(QStringLiteral("RefreshState.error"))
                                  .field("errorMsg", error.errorMsg)
                                  .field("errorDetails", error.errorDetails)
                                  .str();
                          },
                      },
                      state);
}

size_t qHash(const RefreshState& state, size_t seed)
{
    // The variant index goes into the seed first, so InProgress and Success, which carry no data,
    // still hash differently.
    const size_t caseSeed = qHashMulti(seed, state.index());
    if (const auto* error = std::get_if<RefreshStates::Error>(&state))
        return qHashMulti(caseSeed, error->errorMsg, error->errorDetails.value_or(QString()),
                          error->errorDetails.has_value());
    return caseSeed;
}
