#pragma once
// A visitor over the engine's data objects (acceptVisitor hands the object to the matching
// visit). No visitor is part of the engine itself; tools and debugging aids may define one.

namespace engine {

class __String;
class __Array;

class DataVisitor {
  public:
    virtual ~DataVisitor() = default;
    virtual void visit(const __String* string) = 0;
    virtual void visit(const __Array* array) = 0;
};

}  // namespace engine
