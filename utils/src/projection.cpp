#include "mxt.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace {
// The graphics API's clip space has y pointing down and depth growing away from the eye, opposite to
// the right-handed view space; this flips both. A function-local static makes the first use thread-safe.
const glm::mat4& inverseClipCorrection() {
    static const glm::mat4 inverse = glm::inverse(glm::mat4(glm::vec4(1.0f, 0.0f, 0.0f, 0.0f),
                                                            glm::vec4(0.0f, -1.0f, 0.0f, 0.0f),
                                                            glm::vec4(0.0f, 0.0f, -1.0f, 0.0f),
                                                            glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)));
    return inverse;
}
}  // namespace

glm::mat4 mxtCreatePerspectiveProjection(float fieldOfViewRadians, float aspectRatio, float nearDistance,
                                         float farDistance) {
    const float f = std::tan(fieldOfViewRadians * 0.5f);
    glm::mat4 projection(0.0f);
    projection[0][0] = (1.0f / f) / aspectRatio;
    projection[1][1] = 1.0f / f;
    projection[2][2] = farDistance / (farDistance - nearDistance);
    projection[2][3] = 1.0f;
    projection[3][2] = -nearDistance * (farDistance / (farDistance - nearDistance));
    return projection * inverseClipCorrection();
}

MxtFollowView mxtComputeFollowView(glm::vec3 runnerPosition, const glm::mat4& projection) {
    MxtFollowView followView;
    followView.eye = runnerPosition + cameraFollowOffset;
    const glm::vec3 centre = followView.eye + glm::vec3(0.0f, 0.0f, -1.0f);
    followView.view = glm::lookAtRH(followView.eye, centre, glm::vec3(0.0f, 1.0f, 0.0f));
    followView.viewProjection = projection * followView.view;
    return followView;
}
