package com.example.wallet;

import xyz.veridune.tindlebox.core.NativeCore;
import xyz.veridune.tindlebox.core.api.TindleboxFactory;

/**
 * A child JVM of CoreInUnitTest: loads the core through the factory (or NativeCore directly with
 * -Dprobe=native) and prints its version, or the error the loading threw.
 */
public final class LoadProbe {
  private LoadProbe() {}

  public static void main(String[] args) throws Exception {
    try {
      if ("native".equals(System.getProperty("probe"))) {
        System.out.println("NativeCore " + NativeCore.nativeCoreVersion());
      } else {
        System.out.println("factory " + TindleboxFactory.get().version());
      }
    } catch (UnsatisfiedLinkError e) {
      System.out.println("UnsatisfiedLinkError: " + e.getMessage());
    }
  }
}
