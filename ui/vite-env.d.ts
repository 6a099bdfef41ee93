/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_ABOUT_COPYRIGHT?: string;
  readonly VITE_ABOUT_FAMILY_LINE?: string;
  readonly VITE_ABOUT_MADE_BY?: string;
  readonly VITE_ACCOUNT_ORIGIN?: string;
  readonly VITE_PUBLISHER_SITE_LABEL?: string;
  readonly VITE_PUBLISHER_SITE_URL?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
