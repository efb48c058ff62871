-- Steers one tackler. Each tackler runs its own copy of this script in its own Lua state and knows only
-- its own start, its own position and the runner's: the defence is what forty such tacklers do alike.
--
-- The play: from the first frame the formation spreads over the whole width, each tackler to a zone of
-- its own, the outer ones to the sidelines, while the first row drops back behind the power-up that lies
-- in it; there they wait for the snap (the runner starts forward, or time runs out). After the snap a
-- tackler keeps level with the runner inside its zone and goes for him once he comes near, aiming where
-- he will be rather than where he is.
--
-- The runner's top speed is 12.5 units per second at every frame rate, so every speed here is a fraction
-- of it and every time is in seconds; what happens per frame is worked out from dt, so the play is alike
-- at 5 frames per second and at 240.

local RUNNER_TOP_SPEED = 12.5     -- units per second, with one movement key held

-- The snap: a new player needs a moment to find the keys.
local SNAP_Z = -0.5               -- the play starts when the runner crosses this line
local SNAP_SECONDS = 3.5          -- or after this long, whatever he does

-- The formation: five rows at z = -10, -30, ..., -90, tacklers between x = -13 and 9.
local FIRST_ROW_Z = -10
local ROW_SPACING = 20
local FORMATION_CENTRE_X = -2     -- the middle of where the tacklers start
local ZONE_SPREAD = 2.0           -- zones are start offsets from that middle stretched this much
local ZONE_LIMIT_X = 23           -- and end this far out, the field's edge being at 26.5
local ZONE_SHADE = 0.5            -- a tackler shades half the runner's way across from its zone's centre
local ZONE_HALF_WIDTH = 2.5       -- and at most this far, so that two neighbours never shade onto one spot
local FIRST_ROW_DROP = 8          -- the first row drops back this far, out of reach of its power-up

-- Two tacklers placed on one spot are pushed apart along x by the physics in the first frame.
local PUSHED_OFF = 0.05           -- a tackler found this far off its start at its first update
local STEP_APART = 0.75           -- takes a zone this much farther that way, so the two stay apart

-- Movement.
local ZONE_SPEED = 0.7            -- a tackler moves to and within its zone at this share of the runner's speed
local CHASE_SPEED = 0.9           -- it chases at this share, so that it never catches him from behind
local CHASE_SPEED_SPREAD = 0.1    -- tacklers differ by up to this share, up or down
local SIGHT_DISTANCE = 9          -- it goes for a runner this close
local SIGHT_DISTANCE_SPREAD = 1.5 -- tacklers differ by up to this many units
local WAITING_SPEED = 3           -- a runner slower than this after the snap
local WAITING_SECONDS = 0.5       -- for this long is waiting
local WAITING_SIGHT = 25          -- and the tacklers this much farther away go for him too
local GIVE_UP_DISTANCE = 4        -- a chasing tackler goes back to its zone this far beyond its sight
local LEAD_SECONDS = 0.6          -- a chase aims at most this far ahead of the runner
local LEAD_SPREAD = 0.3           -- share by which the lead differs between tacklers
-- A tackler closes in on the runner no faster than he runs plus this much per unit it still has to go,
-- so that a crowd round a runner who stands does not ram itself onto its own heads.
local CLOSING_RATE = 1
local CLOSE_DISTANCE = 1.5        -- this near it aims at the side of him it is on
local TOUCH_DISTANCE = 0.5        -- at this far from his middle, just inside touching (0.6)
-- A tackler pressing into the crowd round the runner climbs onto it; one that gets no nearer him
-- backs off a little, which also brings one that has climbed down again, and stands until he moves.
local CROWD_DISTANCE = 2.5        -- this near the runner
local STUCK_SHARE = 0.3           -- a tackler that closes in at less than this share of its speed
local STUCK_SECONDS = 0.15        -- for this long is stuck
local BACK_OFF_SECONDS = 0.3      -- it backs off for this long
local BACK_OFF_SPEED = 2          -- at this speed
local RUNNER_MOVED = 0.5          -- and stands until he is this far from where he was
local MOVING_SPEED = 1            -- slower than this a tackler is not trying to get anywhere
local RESPONSE = 0.8              -- share of its last velocity a tackler keeps per 1/60 s, as the runner does
local VELOCITY_SMOOTHING = 0.25   -- weight of the newest sample of the runner's velocity, per 1/60 s

local sqrt, sin, floor, abs, min, max = math.sqrt, math.sin, math.floor, math.abs, math.min, math.max

local startX = 0
local zoneX, zoneZ = 0, 0         -- the centre of its zone after the snap
local speedFactor, sightDistance, leadFactor = CHASE_SPEED, SIGHT_DISTANCE, 1
local clock = nil                 -- seconds since the first update; nil before it
local snapped, chasing = false, false
local waitingSeconds = 0          -- how long the runner has been slow since the snap
local lastPlayerX, lastPlayerZ = nil, nil
local runnerVelocityX, runnerVelocityZ = 0, 0
local velocityX, velocityZ = 0, 0
local lastDistance = nil          -- from the runner at the previous update of a chase
local stuckSeconds = 0
local crowdX, crowdZ = nil, nil   -- where the runner stood when the tackler got stuck in the crowd round him
local backOffUntil = 0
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
    startX = x
    zoneX = clamp((x - FORMATION_CENTRE_X) * ZONE_SPREAD, -ZONE_LIMIT_X, ZONE_LIMIT_X)
    zoneZ = z
    if z > FIRST_ROW_Z - ROW_SPACING / 2 then
        zoneZ = z - FIRST_ROW_DROP
    end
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

-- Keeps an estimate of the runner's velocity from his positions, smoothed over a few frames.
local function watchRunner(dt, playerX, playerZ)
    if lastPlayerX ~= nil and dt > 0 then
        local sampleX = (playerX - lastPlayerX) / dt
        local sampleZ = (playerZ - lastPlayerZ) / dt
        runnerVelocityX = runnerVelocityX + (sampleX - runnerVelocityX) * weight
        runnerVelocityZ = runnerVelocityZ + (sampleZ - runnerVelocityZ) * weight
    end
    lastPlayerX, lastPlayerZ = playerX, playerZ
end

-- Whether the tackler keeps out of the crowd round the runner, because it got no nearer him.
local function keepsOutOfCrowd(dt, distance, playerX, playerZ)
    if crowdX ~= nil then
        local dx, dz = playerX - crowdX, playerZ - crowdZ
        if dx * dx + dz * dz < RUNNER_MOVED * RUNNER_MOVED then
            return true
        end
        crowdX, crowdZ = nil, nil
    end
    local sent = sqrt(velocityX * velocityX + velocityZ * velocityZ)
    if lastDistance ~= nil and dt > 0 and distance < CROWD_DISTANCE and sent > MOVING_SPEED and
            (lastDistance - distance) / dt < STUCK_SHARE * sent then
        stuckSeconds = stuckSeconds + dt
    else
        stuckSeconds = 0
    end
    lastDistance = distance
    if stuckSeconds >= STUCK_SECONDS then
        stuckSeconds = 0
        crowdX, crowdZ = playerX, playerZ
        backOffUntil = clock + BACK_OFF_SECONDS
        return true
    end
    return false
end

function Update_enemy(dt, playerX, playerZ, enemyX, enemyZ)
    if dt ~= factorsDt then
        factorsDt = dt
        -- Both rates are given per 1/60 s; a frame of dt seconds holds dt * 60 of them.
        keep = RESPONSE ^ (dt * 60)
        weight = 1 - (1 - VELOCITY_SMOOTHING) ^ (dt * 60)
    end
    if clock == nil then
        clock = 0
        -- Before its first move only the physics can have shifted a tackler: off a start spot it shares.
        if abs(enemyX - startX) > PUSHED_OFF then
            local side = enemyX > startX and 1 or -1
            zoneX = clamp(zoneX + side * STEP_APART, -ZONE_LIMIT_X, ZONE_LIMIT_X)
        end
    end
    clock = clock + dt
    watchRunner(dt, playerX, playerZ)
    local chaseSpeed = RUNNER_TOP_SPEED * speedFactor
    local zoneSpeed = RUNNER_TOP_SPEED * ZONE_SPEED

    if not snapped then
        snapped = playerZ < SNAP_Z or clock >= SNAP_SECONDS
    end
    if not snapped then
        head(dt, enemyX, enemyZ, zoneX, zoneZ, zoneSpeed)
        return
    end

    local dx, dz = playerX - enemyX, playerZ - enemyZ
    local distance = sqrt(dx * dx + dz * dz)
    local runnerSpeed = sqrt(runnerVelocityX * runnerVelocityX + runnerVelocityZ * runnerVelocityZ)
    waitingSeconds = runnerSpeed < WAITING_SPEED and waitingSeconds + dt or 0
    local sight = sightDistance
    if waitingSeconds >= WAITING_SECONDS then
        sight = sight + WAITING_SIGHT
    end
    if distance < sight then
        chasing = true
    elseif distance > sight + GIVE_UP_DISTANCE then
        chasing = false
    end

    if chasing and keepsOutOfCrowd(dt, distance, playerX, playerZ) then
        local away = clock < backOffUntil and -BACK_OFF_SPEED / max(distance, 1e-6) or 0
        move(dx * away, dz * away)
    elseif chasing then
        -- Aims where the runner will be when it gets there: a pursuit angle, not a tail chase.
        local speed = min(chaseSpeed, runnerSpeed + CLOSING_RATE * max(distance - TOUCH_DISTANCE, 0))
        if distance < CLOSE_DISTANCE then
            local toTouch = TOUCH_DISTANCE / max(distance, 1e-6)
            head(dt, enemyX, enemyZ, playerX - dx * toTouch, playerZ - dz * toTouch, speed)
        else
            local lead = min(LEAD_SECONDS, distance / chaseSpeed) * leadFactor
            head(dt, enemyX, enemyZ, playerX + runnerVelocityX * lead, playerZ + runnerVelocityZ * lead, speed)
        end
    else
        -- Inside its zone, level with the runner across, so that he has to beat it to get past.
        lastDistance = nil
        local laneX = zoneX + clamp((playerX - zoneX) * ZONE_SHADE, -ZONE_HALF_WIDTH, ZONE_HALF_WIDTH)
        head(dt, enemyX, enemyZ, laneX, zoneZ, zoneSpeed)
    end
end
