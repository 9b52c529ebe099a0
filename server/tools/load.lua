-- wrk script: POSTs the signed submissions of orbitune-load-requests, each once; thread
-- k of n takes lines k, k+n, k+2n... (a line sent twice would be a replayed signature).
-- wrk -t2 -c8 -d30s --latency -s server/tools/load.lua http://127.0.0.1:8780 -- FILE 2
-- (the last argument: wrk's thread count again)
local counter = 0

function setup(thread)
  thread:set("index", counter)
  counter = counter + 1
end

function init(args)
  local threads = tonumber(args[2] or "1")
  requests = {}
  local n = 0
  for line in io.lines(args[1]) do
    if n % threads == index then
      local signature, body = line:match("^([^\t]+)\t(.*)$")
      table.insert(requests, wrk.format("POST", "/v1/runs",
        {["Content-Type"] = "application/json", ["X-Orbitune-Signature"] = signature}, body))
    end
    n = n + 1
  end
  next_request = 1
end

function request()
  local r = requests[next_request]
  next_request = next_request + 1
  if r == nil then
    return requests[1]  -- ran out: refused as replayed (409), counted as non-2xx
  end
  return r
end
