#pragma once
#include <QString>

namespace plat {

// The process's environment variables.
class Environment {
public:
    virtual ~Environment() = default;
    // The variable's value; empty when it is not set.
    virtual QString variable(const char* name) = 0;
};

// qEnvironmentVariable.
class SystemEnvironment final : public Environment {
public:
    QString variable(const char* name) override;
};

} // namespace plat
