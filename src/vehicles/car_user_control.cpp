#include "vehicles/car_user_control.h"

#include "engine/input/input.h"
#include "engine/physics/physics_types.h"
#include "state/match_state.h"
#include "vehicles/car_controller.h"

namespace td {

void CarUserControl::Awake() {
    controller = GetComponent<CarController>();
}

float CarUserControl::SteeringFor(float horizontal, float vertical) const {
    // The car's height goes in as the y component on purpose: on a tilted car it leaks into the
    // local x and biases the steering, as players of the game know it.
    const Vector3 wanted{horizontal, transform().position().y, vertical};
    const Vector3 local = transform().InverseTransformDirection(wanted);
    return Mathf::Clamp(local.x * 3.5f, -1.f, 1.f);
}

void CarUserControl::FixedUpdate() {
    // Without a match manager (a bare driving scene) nothing holds the car back.
    if (const MatchState* match = Find<MatchState>(*this); match && match->mGameState == E_GameState::ReadyGame) return;

    horizontalInput = Input::GetAxis("Horizontal");
    verticalInput = Input::GetAxis("Vertical");

    steerInput = SteeringFor(horizontalInput, verticalInput);
    accelInput = 1.f;

    // Wall bookkeeping: remembered for a wall-stuck recovery; driving itself ignores it.
    const float currentSpeed = controller ? controller->CurrentSpeed() : 0.f;
    if (isColliderWall && currentSpeed <= 0.5f) brakeInput = -1.f;
    if (brakeInput != 0.f && currentSpeed > 10.f) {
        brakeInput = 0.f;
        isColliderWall = false;
    }

    if (horizontalInput != 0.f || verticalInput != 0.f) {
        const Quaternion towards = Quat::LookRotation(Vector3(horizontalInput, 0.f, verticalInput), kVec3Up);
        transform().SetRotation(Quat::Slerp(transform().rotation(), towards, Time::deltaTime * 6.f));
    }

    if (controller) controller->Move(steerInput, accelInput, 0.f, 0.f);
}

void CarUserControl::OnCollisionEnter(const Collision& collision) {
    if (collision.gameObject && collision.gameObject->CompareTag("StaticObstacle")) isColliderWall = true;
}

void CarUserControl::OnCollisionExit(const Collision& collision) {
    // Leaving a wall changes nothing: only speed clears the flag.
    (void)collision;
}

}  // namespace td
