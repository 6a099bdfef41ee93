import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

const ENTRY_PAGE = fileURLToPath(new URL('./index.html', import.meta.url));

// The entry page's script exports the host's web programming interface. So the main bundle keeps
// it while no view uses it yet, the host modules loaded on first use are always built as their
// own chunks, and they import hostInvoke and its companions from the main bundle.
function exportHostInterface(): Plugin {
  return {
    name: 'quillet-export-host-interface',
    apply: 'build',
    // After the entry page has been turned into its script module.
    enforce: 'post',
    transform(code, id) {
      return id === ENTRY_PAGE ? `${code}\nexport * from "/host/index.ts";\n` : null;
    },
  };
}

export default defineConfig({
  plugins: [react(), exportHostInterface()],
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
  },
});
