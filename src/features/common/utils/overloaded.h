#pragma once

// Builds one visitor out of several lambdas for std::visit; a case without a matching lambda does
// not compile.
template <typename... Handlers> struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <typename... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;
