#pragma once
// One level of a node-name pattern: an ECMAScript regular expression that must match a
// whole name. Used by Node::enumerateChildren.

#include <memory>
#include <string>

namespace engine {

class NamePattern {
  public:
    NamePattern();
    ~NamePattern();

    // Compiles text; false (and the pattern matches nothing) when text is not a valid
    // regular expression.
    bool assign(const std::string& text);

    // Whether the expression matches the whole of name.
    bool matches(const std::string& name) const;

  private:
    struct Expression;
    std::unique_ptr<Expression> _expression;  // null until a valid pattern is assigned
};

}  // namespace engine
