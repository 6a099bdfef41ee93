// Web UI settings left to the publisher; each can be overridden at build time through the
// environment variable of the same name prefixed with VITE_.
const env = import.meta.env;

export const ABOUT_MADE_BY: string = env.VITE_ABOUT_MADE_BY || 'Made by Corvanta LLC.';
export const ABOUT_FAMILY_LINE: string = env.VITE_ABOUT_FAMILY_LINE || 'Part of the Corvanta family of apps.';
export const ABOUT_COPYRIGHT: string = env.VITE_ABOUT_COPYRIGHT || '© 2026 Corvanta LLC. All rights reserved.';
export const PUBLISHER_SITE_LABEL: string = env.VITE_PUBLISHER_SITE_LABEL || 'quillet.app';
export const PUBLISHER_SITE_URL: string = env.VITE_PUBLISHER_SITE_URL || 'https://quillet.app/';
// The account service's base URL: an https origin without a trailing slash.
export const ACCOUNT_ORIGIN: string = env.VITE_ACCOUNT_ORIGIN || 'https://account.vantorel.com';
