#pragma once
// The base of every engine object: a reference count and a process-wide object id.
//
// Ownership is shared by counting. Whoever keeps an object retains it and releases it when
// done; the release that brings the count to zero deletes the object. Factories hand new
// objects to the current autorelease pool (autorelease), which owes each one release and is
// drained at the end of every frame.
//
// Main thread only: the count and the id counter are plain integers, not atomics. Debug
// builds check the thread in retain, release and autorelease (MainThread.h).

namespace engine {

class Ref {
  public:
    virtual ~Ref();

    // Adds one reference.
    void retain();

    // Drops one reference; deletes the object when none is left. Releasing more references
    // than are held is a caller's error (asserted).
    void release();

    // Hands one release to the current autorelease pool and returns this object. An object
    // autoreleased n times is released n times by the pool.
    Ref* autorelease();

    unsigned int getReferenceCount() const { return _referenceCount; }

    // 1 for the first object ever built, then consecutive.
    unsigned int getObjectId() const { return _objectId; }

  protected:
    Ref();

    // A copy is a new object: it starts with its own count of 1 and a fresh id, and
    // assignment leaves both alone, so copying the contents of a derived object never
    // copies ownership.
    Ref(const Ref& other);
    Ref& operator=(const Ref& other);

  private:
    unsigned int _referenceCount = 1;
    unsigned int _objectId = 0;
};

}  // namespace engine
