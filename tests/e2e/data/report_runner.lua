
-- Appended by the tests to a tackler script: every tackler also reports the runner's position once a
-- frame, which gives the test a frame clock, and then steers as the script says.
local steer = Update_enemy
function Update_enemy(dt, playerX, playerZ, enemyX, enemyZ)
    print(string.format("runner %.3f %.3f dt %.4f", playerX, playerZ, dt))
    if steer ~= nil then
        steer(dt, playerX, playerZ, enemyX, enemyZ)
    end
end
