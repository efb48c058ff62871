-- Test tacklers: every tackler stands still, so that pictures of the game stay the same from frame to
-- frame, and every one reports the runner's position once a frame, which gives the test a frame clock.
function Update_enemy(dt, playerX, playerZ, enemyX, enemyZ)
    set_enemy_position(0, 0)
    print(string.format("runner %.3f %.3f dt %.4f", playerX, playerZ, dt))
end
