#pragma once
// Moving a node: by a delta (MoveBy) or to a position (MoveTo).
//
// Moves stack: each update first takes over whatever moved the node since the previous
// update (the game, another move action), shifting the rest of the path by it instead of
// overwriting it. Two opposite MoveBy actions running together therefore leave the node
// where it started, and a MoveTo whose node was pushed aside ends pushed aside by as much.
// All three components take part, so a MoveTo built from a 2D point also brings z to 0.

#include "engine/core/Vec2.h"
#include "engine/core/Vec3.h"
#include "engine/scene/actions/ActionInterval.h"

namespace engine {

class MoveBy : public ActionInterval {
  public:
    static MoveBy* create(float duration, const Vec2& deltaPosition);
    static MoveBy* create(float duration, const Vec3& deltaPosition);

    MoveBy* clone() const override;
    // The same duration, the opposite delta.
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    MoveBy() = default;
    void initWithDelta(float duration, const Vec3& deltaPosition);

    Vec3 _positionDelta;
    Vec3 _startPosition;
    Vec3 _previousPosition;
};

class MoveTo : public MoveBy {
  public:
    // End position (x, y, 0).
    static MoveTo* create(float duration, const Vec2& position);
    static MoveTo* create(float duration, const Vec3& position);

    MoveTo* clone() const override;
    // None: null.
    MoveTo* reverse() const override;
    void startWithTarget(Node* target) override;

  private:
    MoveTo() = default;

    Vec3 _endPosition;
};

}  // namespace engine
