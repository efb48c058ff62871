-- Steers one tackler. Each tackler runs its own copy of this script in its own Lua state.
-- Tacklers hold their lanes until the runner comes near, then chase the point where he will be.
-- The runner's top speed is 12.5 units per second at every frame rate, so every speed here is a
-- fraction of it and every time is in seconds; what happens per frame is worked out from dt, so the
-- chase plays out alike at 5 frames per second and at 240.

local RUNNER_TOP_SPEED = 12.5          -- units per second, with one movement key held
local CHASE_SPEED = 0.86               -- chase speed as a fraction of the runner's top speed
local CHASE_SPEED_SPREAD = 0.12        -- tacklers differ by up to this fraction, up or down
local SIGHT_DISTANCE = 7               -- a tackler starts chasing when the runner is this close
local SIGHT_DISTANCE_SPREAD = 1.5      -- sight differs between tacklers by up to this many units
local GIVE_UP_DISTANCE = 20            -- a chasing tackler goes back to its lane beyond this distance
local CREEP_DISTANCE = 30              -- a waiting tackler steps up towards a runner closer than this
local CREEP_SPEED = 0.12               -- at this fraction of its chase speed, so a runner who waits is caught
local LEAD_SECONDS = 0.5               -- how far ahead of the runner a chase aims, at most
local LEAD_SPREAD = 0.4                -- fraction by which the lead differs between tacklers
local LANE_SHADE = 0.35                -- a waiting tackler drifts across at this fraction of its chase speed
local LANE_HALF_WIDTH = 2              -- and strays at most this far from its start x
local RETURN_SPEED = 0.4               -- a tackler walks back to its lane at this fraction of its chase speed
local RESPONSE = 0.8                   -- share of its last velocity a tackler keeps per 1/60 s, as the runner does
local VELOCITY_SMOOTHING = 0.25        -- weight of the newest sample of the runner's velocity, per 1/60 s

local sqrt, sin, floor, abs, min, max = math.sqrt, math.sin, math.floor, math.abs, math.min, math.max

local startX, startZ = 0, 0
local speedFactor, sightDistance, leadFactor = CHASE_SPEED, SIGHT_DISTANCE, 1
local chasing = false
local lastPlayerX, lastPlayerZ = nil, nil
local runnerVelocityX, runnerVelocityZ = 0, 0
local velocityX, velocityZ = 0, 0
-- Per-frame factors that depend on dt alone, worked out again only when dt changes.
local factorsDt, keep, weight = nil, RESPONSE, VELOCITY_SMOOTHING

-- A repeatable number in [-1, 1] from the start position, so tacklers differ but runs can be replayed.
local function variety(x, z, salt)
    local v = sin(x * 12.9898 + z * 78.233 + salt * 37.719) * 43758.5453
    return (v - floor(v)) * 2 - 1
end

local function clamp(value, low, high)
    return max(low, min(high, value))
end

function Init_enemy(x, z)
    startX, startZ = x, z
    speedFactor = CHASE_SPEED * (1 + CHASE_SPEED_SPREAD * variety(x, z, 1))
    sightDistance = SIGHT_DISTANCE + SIGHT_DISTANCE_SPREAD * variety(x, z, 2)
    leadFactor = 1 + LEAD_SPREAD * variety(x, z, 3)
end

-- Follows the wanted velocity with the runner's lag, the same in seconds at every frame rate.
local function move(wantedX, wantedZ)
    velocityX = velocityX * keep + wantedX * (1 - keep)
    velocityZ = velocityZ * keep + wantedZ * (1 - keep)
    set_enemy_position(velocityX, velocityZ)
end

-- Moves towards (targetX, targetZ) at up to `speed`, slowing down over the last unit and never
-- farther in one frame than the target is, so that long frames do not swing past it.
local function head(dt, fromX, fromZ, targetX, targetZ, speed)
    local dx, dz = targetX - fromX, targetZ - fromZ
    local distance = sqrt(dx * dx + dz * dz)
    if distance < 1e-6 then
        move(0, 0)
        return
    end
    local reach = speed * min(1, distance)
    if dt > 0 then
        reach = min(reach, distance / dt)
    end
    local scale = reach / distance
    move(dx * scale, dz * scale)
end

function Update_enemy(dt, playerX, playerZ, enemyX, enemyZ)
    if dt ~= factorsDt then
        factorsDt = dt
        -- Both rates are given per 1/60 s; a frame of dt seconds holds dt * 60 of them.
        keep = RESPONSE ^ (dt * 60)
        weight = 1 - (1 - VELOCITY_SMOOTHING) ^ (dt * 60)
    end
    local chaseSpeed = RUNNER_TOP_SPEED * speedFactor

    if lastPlayerX ~= nil and dt > 0 then
        local sampleX = (playerX - lastPlayerX) / dt
        local sampleZ = (playerZ - lastPlayerZ) / dt
        runnerVelocityX = runnerVelocityX + (sampleX - runnerVelocityX) * weight
        runnerVelocityZ = runnerVelocityZ + (sampleZ - runnerVelocityZ) * weight
    end
    lastPlayerX, lastPlayerZ = playerX, playerZ

    local dx, dz = playerX - enemyX, playerZ - enemyZ
    local distance = sqrt(dx * dx + dz * dz)
    if distance < sightDistance then
        chasing = true
    elseif distance > GIVE_UP_DISTANCE then
        chasing = false
    end

    if chasing then
        local lead = min(LEAD_SECONDS, distance / chaseSpeed) * leadFactor
        head(dt, enemyX, enemyZ, playerX + runnerVelocityX * lead, playerZ + runnerVelocityZ * lead, chaseSpeed)
    elseif abs(enemyX - startX) > LANE_HALF_WIDTH + 1 or enemyZ < startZ - 1 then
        head(dt, enemyX, enemyZ, startX, max(startZ, enemyZ), chaseSpeed * RETURN_SPEED)
    else
        local laneX = clamp(playerX, startX - LANE_HALF_WIDTH, startX + LANE_HALF_WIDTH)
        local creep = 0
        if playerZ > enemyZ and distance < CREEP_DISTANCE then
            creep = chaseSpeed * CREEP_SPEED
        end
        move(clamp(laneX - enemyX, -1, 1) * chaseSpeed * LANE_SHADE, creep)
    end
end
