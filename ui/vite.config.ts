import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  plugins: [react()],
  build: {
    // The native build embeds this folder (the repository's dist/).
    outDir: '../dist',
    emptyOutDir: true,
    rolldownOptions: {
      // Lets the shared host modules join the main bundle, which then exports what they need.
      preserveEntrySignatures: 'allow-extension',
    },
  },
  test: {
    environment: 'happy-dom',
    include: ['**/*.test.ts', '**/*.test.tsx', '../tools/account-service/**/*.test.ts'],
    exclude: ['node_modules/**'],
    // A hang guard only: key derivation at full strength takes seconds on a loaded machine.
    testTimeout: 20_000,
  },
});
