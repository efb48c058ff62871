-- Test tacklers that leave the field and then stand still, so that the runner can roam it without
-- being tackled. Each first steps two units towards the end zone, clear of a power-up in its row, then
-- walks sideways far beyond the trees; a tackler that a power-up or another tackler blocks takes the
-- other way. Every tackler reports the runner's position once a frame, and once that it has parked.
-- Blocked means covering under a quarter of the ground its last velocity asked for: a fixed distance
-- per frame would take a tackler slowing down near its target for a blocked one once frames are quick.
local PARK_X = 45
local MAX_SPEED = 30
local BLOCKED_FRAMES = 3

local startZ = 0
local targetX, targetZ = 0, 0
local lastX, lastZ = nil, nil
local lastSpeed = 0
local stillFrames = 0
local parked = false

function Init_enemy(x, z)
    startZ = z
    targetZ = z - 2
    targetX = (x < -2) and -PARK_X or PARK_X
end

local function towards(from, to)
    return math.max(-MAX_SPEED, math.min(MAX_SPEED, (to - from) * 4))
end

local function steer(vx, vz)
    lastSpeed = math.abs(vx) + math.abs(vz)
    set_enemy_position(vx, vz)
end

function Update_enemy(dt, playerX, playerZ, enemyX, enemyZ)
    print(string.format("runner %.3f %.3f dt %.4f", playerX, playerZ, dt))
    local moved = lastX == nil or math.abs(enemyX - lastX) + math.abs(enemyZ - lastZ) > 0.25 * lastSpeed * dt
    lastX, lastZ = enemyX, enemyZ
    stillFrames = moved and 0 or stillFrames + 1

    if math.abs(enemyZ - targetZ) > 0.3 and not parked then
        if stillFrames >= BLOCKED_FRAMES then
            targetZ = startZ + 2.5
            stillFrames = 0
        end
        steer(0, towards(enemyZ, targetZ))
    elseif math.abs(enemyX - targetX) > 0.5 and not parked then
        if stillFrames >= BLOCKED_FRAMES then
            targetX = -targetX
            stillFrames = 0
        end
        steer(towards(enemyX, targetX), towards(enemyZ, targetZ))
    else
        steer(0, 0)
        if not parked then
            parked = true
            print("tackler parked")
        end
    end
end
