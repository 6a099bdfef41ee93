// @vitest-environment node
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { expect, it } from 'vitest';
import { postControl, signIn } from './test-helpers.js';

const RUN = fileURLToPath(new URL('./run', import.meta.url));

// The first run compiles the service, which may take longer than the default allowance.
it('runs as its own process, prints its origin, and ends on SIGTERM', { timeout: 60_000 }, async () => {
  const child = spawn(RUN, ['--port', '0', '--user', 'u-5:Grace H'], { stdio: ['ignore', 'pipe', 'inherit'] });
  try {
    const [line] = (await once(createInterface({ input: child.stdout }), 'line')) as [string];
    expect(line).toMatch(/^http:\/\/127\.0\.0\.1:\d+$/);
    expect((await signIn(line)).user).toEqual({ id: 'u-5', displayName: 'Grace H' });
    const sessions = await (await postControl(line, 'sessions', '[]')).json();
    expect(sessions).toMatchObject({ result: [{ userId: 'u-5', app: 'quillet', device: 'Test PC', revoked: false }] });
  } finally {
    child.kill('SIGTERM');
  }
  const [code] = (await once(child, 'exit')) as [number | null];
  expect(code).toBe(0);
});
