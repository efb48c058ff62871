-- Steers one tackler. Each tackler runs its own copy of this script in its own Lua state.
-- Tacklers hold their lanes until the runner comes near, then chase the point where he will be.
-- The runner's top speed is about 750 * dt units per second (his damping acts once per frame),
-- so every speed here is a fraction of that figure, and every time a time at 60 fps that is stretched
-- by the same factor: the chase then plays out alike at 30 fps and at 144, only faster or slower.

local RUNNER_TOP_SPEED_PER_DT = 750    -- the runner's top speed, in units per second, per second of dt
local MIN_DT = 1 / 240                 -- frame times are clamped to the 30..240 fps a display runs at
local MAX_DT = 1 / 30
local CHASE_SPEED = 0.86               -- chase speed as a fraction of the runner's top speed
local CHASE_SPEED_SPREAD = 0.12        -- tacklers differ by up to this fraction, up or down
local SIGHT_DISTANCE = 7               -- a tackler starts chasing when the runner is this close
local SIGHT_DISTANCE_SPREAD = 1.5      -- sight differs between tacklers by up to this many units
local GIVE_UP_DISTANCE = 20            -- a chasing tackler goes back to its lane beyond this distance
local CREEP_DISTANCE = 30              -- a waiting tackler steps up towards a runner closer than this
local CREEP_SPEED = 0.12               -- at this fraction of its chase speed, so a runner who waits is caught
local LEAD_SECONDS = 0.5               -- how far ahead of the runner a chase aims, at most (at 60 fps)
local LEAD_SPREAD = 0.4                -- fraction by which the lead differs between tacklers
local LANE_SHADE = 0.35                -- a waiting tackler drifts across at this fraction of its chase speed
local LANE_HALF_WIDTH = 2              -- and strays at most this far from its start x
local RETURN_SPEED = 0.4               -- a tackler walks back to its lane at this fraction of its chase speed
local RESPONSE = 0.8                   -- share of its last velocity a tackler keeps per frame at 60 fps, as the runner does
local VELOCITY_SMOOTHING = 0.25        -- weight of the newest sample in the runner's velocity, per frame at 60 fps

local sqrt, sin, floor, abs, min, max = math.sqrt, math.sin, math.floor, math.abs, math.min, math.max

local startX, startZ = 0, 0
local speedFactor, sightDistance, leadFactor = CHASE_SPEED, SIGHT_DISTANCE, 1
local chasing = false
local lastPlayerX, lastPlayerZ = nil, nil
local runnerVelocityX, runnerVelocityZ = 0, 0
local velocityX, velocityZ = 0, 0
-- Per-frame factors that depend on dt alone, worked out again only when dt changes.
local factorsDt, pace, keep, weight = nil, 1, RESPONSE, VELOCITY_SMOOTHING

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

-- Follows the wanted velocity with the runner's lag at 60 fps; the lag is stretched with the pace so
-- that a turn covers the same distance at every frame rate.
local function move(wantedX, wantedZ)
    velocityX = velocityX * keep + wantedX * (1 - keep)
    velocityZ = velocityZ * keep + wantedZ * (1 - keep)
    set_enemy_position(velocityX, velocityZ)
end

-- Moves towards (targetX, targetZ) at up to `speed`, slowing down over the last unit.
local function head(fromX, fromZ, targetX, targetZ, speed)
    local dx, dz = targetX - fromX, targetZ - fromZ
    local distance = sqrt(dx * dx + dz * dz)
    if distance < 1e-6 then
        move(0, 0)
        return
    end
    local scale = speed * min(1, distance) / distance
    move(dx * scale, dz * scale)
end

function Update_enemy(dt, playerX, playerZ, enemyX, enemyZ)
    local frame = clamp(dt, MIN_DT, MAX_DT)
    if dt ~= factorsDt then
        factorsDt = dt
        -- How fast the game runs against 60 fps: 2 at 30 fps, 0.42 at 144.
        pace = frame * 60
        keep = RESPONSE ^ (pace * pace)
        weight = 1 - (1 - VELOCITY_SMOOTHING) ^ (dt * 60 * pace)
    end
    local chaseSpeed = RUNNER_TOP_SPEED_PER_DT * frame * speedFactor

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
        local lead = min(LEAD_SECONDS / pace, distance / chaseSpeed) * leadFactor
        head(enemyX, enemyZ, playerX + runnerVelocityX * lead, playerZ + runnerVelocityZ * lead, chaseSpeed)
    elseif abs(enemyX - startX) > LANE_HALF_WIDTH + 1 or enemyZ < startZ - 1 then
        head(enemyX, enemyZ, startX, max(startZ, enemyZ), chaseSpeed * RETURN_SPEED)
    else
        local laneX = clamp(playerX, startX - LANE_HALF_WIDTH, startX + LANE_HALF_WIDTH)
        local creep = 0
        if playerZ > enemyZ and distance < CREEP_DISTANCE then
            creep = chaseSpeed * CREEP_SPEED
        end
        move(clamp(laneX - enemyX, -1, 1) * chaseSpeed * LANE_SHADE, creep)
    end
end
