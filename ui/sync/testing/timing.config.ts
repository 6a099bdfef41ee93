// Runs the sync benchmarks (*.timing.ts), which the default test run leaves out.
import { fileURLToPath } from 'node:url';

import { defineConfig } from 'vitest/config';

export default defineConfig({
  root: fileURLToPath(new URL('../..', import.meta.url)),
  test: {
    environment: 'happy-dom',
    include: ['sync/testing/*.timing.ts'],
    // Console lines appear as they are written, not held back per test.
    disableConsoleIntercept: true,
  },
});
