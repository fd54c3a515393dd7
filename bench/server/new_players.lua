-- wrk: each request a new player's first upload (w<thread>x<n>), no record.
local counter = 0
function setup(thread)
  counter = counter + 1
  thread:set("tid", counter)
end
local n = 0
function request()
  n = n + 1
  return "POST /sendscore.php?player=w" .. tid .. "x" .. n .. "&score=" .. (n % 99999) .. ".50&email=w" ..
    tid .. "x" .. n .. "%40bench.example HTTP/1.1\r\nHost: bench\r\nContent-Length: 0\r\n\r\n"
end
