// A hero standing on a flat stage, steered by the generated projects' flows,
// stepped frame by frame; for tests that feed it input and so cannot include
// the play objects' headers beside the input record's.
#pragma once

struct HeroRigState;

class HeroRig {
 public:
  // Stage 40 x 30, ground on row 20, the hero at column 15 reading input record 0.
  explicit HeroRig(int subSteps = 1);
  ~HeroRig();
  HeroRig(const HeroRig&) = delete;
  HeroRig& operator=(const HeroRig&) = delete;

  void Frame();
  double X() const;
  double Y() const;
  double ViewX() const;
  bool FacingRight() const;
  // On the ground: not falling, the feet on the ground's top row of dots.
  bool Standing() const;

 private:
  HeroRigState* m_p;
};
