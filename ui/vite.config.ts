import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  plugins: [react()],
  build: {
    // The native build embeds this folder (the repository's dist/).
    outDir: '../dist',
    emptyOutDir: true,
    rolldownOptions: {
      // The event module is its own chunk even while no view has loaded it yet; its exports
      // must survive as the page imports them on first use.
      input: { index: 'index.html', event: 'host/event.ts' },
      preserveEntrySignatures: 'exports-only',
    },
  },
  test: {
    environment: 'happy-dom',
    include: ['**/*.test.ts', '**/*.test.tsx'],
    exclude: ['node_modules/**'],
  },
});
