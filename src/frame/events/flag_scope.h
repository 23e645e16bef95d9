#pragma once
// A flag that is set for the life of a scope and cleared when the scope is left, also when the
// program ends inside it (by the exception that ends it).

namespace zepra {

struct FlagScope {
    bool& flag;
    explicit FlagScope(bool& f) : flag(f) { flag = true; }
    ~FlagScope() { flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;
};

}  // namespace zepra
