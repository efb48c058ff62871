-- Appended by the tests to parked_tacklers.lua: once the runner is in the end zone, every tackler leaves
-- its parking place and runs him down, so that a tackle follows the touchdown.
local park = Update_enemy
local CHASE_SPEED = 30

function Update_enemy(dt, playerX, playerZ, enemyX, enemyZ)
    if playerZ > -100 then
        park(dt, playerX, playerZ, enemyX, enemyZ)
        return
    end
    print(string.format("runner %.3f %.3f dt %.4f", playerX, playerZ, dt))
    local dx, dz = playerX - enemyX, playerZ - enemyZ
    local distance = math.max(math.sqrt(dx * dx + dz * dz), 1e-3)
    local speed = math.min(CHASE_SPEED, distance / math.max(dt, 1 / 60))
    set_enemy_position(dx * speed / distance, dz * speed / distance)
end
